#pragma once
// The dashboard kit: body, header, figure cards, panels, meters, period chips,
// charts and the display texts of service values.

#include "dash/bar_chart.h"
#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "dash/donut.h"
#include "dash/kpi.h"
#include "dash/meter.h"
#include "dash/panel.h"
#include "dash/range_chips.h"
#include "dash/tone.h"
