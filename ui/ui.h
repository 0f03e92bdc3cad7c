#pragma once
// Everything a page builds with: blocks, rows, text roles, shapes, formatting,
// dialogs and notices.

#include "records/shapes.h"
#include "ui/badge.h"
#include "ui/dialogs.h"
#include "ui/elided_label.h"
#include "ui/error_panel.h"
#include "ui/form_errors.h"
#include "ui/format.h"
#include "ui/loader.h"
#include "ui/now.h"
#include "ui/page_body.h"
#include "ui/page_title.h"
#include "ui/pill.h"
#include "ui/row_list.h"
#include "ui/section.h"
#include "ui/spinner.h"
#include "ui/text_role.h"
