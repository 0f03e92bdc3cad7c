#pragma once
// Everything a page builds with: blocks, formatting, dialogs and notices.

#include "ui/dialogs.h"
#include "ui/error_panel.h"
#include "ui/format.h"
#include "ui/loader.h"
#include "ui/now.h"
#include "ui/page_body.h"
#include "ui/page_title.h"
#include "ui/pill.h"
#include "ui/row_list.h"
#include "ui/section.h"
#include "ui/spinner.h"
