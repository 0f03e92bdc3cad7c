#pragma once
// Text pieces of the dashboard kit. Labels come from ui/ (textLabel, ElidedLabel)
// like on every other page.

#include "ui/elided_label.h"
#include "ui/text_role.h"

#include <QFont>

namespace DashText {
// A font with letter spacing in pixels (negative tightens).
ExactFont spaced(ExactFont font, qreal letterSpacing);
} // namespace DashText
