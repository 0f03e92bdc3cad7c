#include "dash/labels.h"

namespace DashText {

QFont spaced(QFont font, qreal letterSpacing) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

} // namespace DashText
