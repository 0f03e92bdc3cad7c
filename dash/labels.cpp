/*
 * Builds letter-spaced fonts by adjusting a by-value copy and returning it.
 */
#include "dash/labels.h"

namespace DashText {

ExactFont spaced(ExactFont font, qreal letterSpacing) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

} // namespace DashText
