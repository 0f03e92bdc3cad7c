#include "ui/drop_down.h"
#include "ui/theme.h"

#include <QPainter>

using namespace Qt::StringLiterals;

DropDown::DropDown(int glyph, int inset, QWidget* parent)
    : QComboBox(parent)
    , glyph_(glyph)
    , inset_(inset) {}

// Painted over the box rather than shown by a child: the style sheet never
// lets go of what it works out for a widget placed inside a drop-down.
void DropDown::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setFont(Brand::iconFont(glyph_));
    p.setPen(isEnabled() ? Brand::muted : Brand::line);
    p.drawText(QRect(width() - inset_ - glyph_, 0, glyph_, height()), Qt::AlignCenter, u"expand_more"_s);
}
