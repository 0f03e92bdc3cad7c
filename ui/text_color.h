#pragma once
// Text colour through the palette: a per-widget style sheet would replace the
// widget's own margins with the style sheet's box.

#include <QColor>
#include <QPalette>
#include <QWidget>

inline void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}
