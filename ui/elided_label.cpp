#include "ui/elided_label.h"

#include <QPainter>

#include <algorithm>
#include <QTextLayout>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : ElidedLabel(parent) {
    colour_ = colour;
    setFont(font);
    QLabel::setText(text);
}

void ElidedLabel::setText(const QString& text) {
    if (text == this->text())
        return;
    QLabel::setText(text);
    _syncToolTip();
}

void ElidedLabel::setMaxLines(int lines) {
    maxLines_ = std::max(1, lines);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(maxLines_ > 1);
    if (maxLines_ > 1)
        policy.setVerticalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QStringList ElidedLabel::shownLines(int width) const {
    if (width < 0)
        width = contentsRect().width();
    const QString whole = text();
    const QFontMetrics fm = fontMetrics();
    if (maxLines_ == 1)
        return {fm.elidedText(whole, Qt::ElideRight, width)};
    QStringList lines;
    if (width <= 0)
        return lines;
    QTextLayout layout(whole, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (int(lines.size()) == maxLines_ - 1) {
            lines.append(fm.elidedText(whole.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(whole.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int ElidedLabel::heightForWidth(int width) const {
    if (maxLines_ == 1)
        return fontMetrics().height();
    return int(shownLines(width).size()) * fontMetrics().lineSpacing();
}

QSize ElidedLabel::sizeHint() const {
    if (maxLines_ > 1)
        return {200, heightForWidth(200)};
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(text()), fm.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    if (maxLines_ > 1)
        return {40, fontMetrics().lineSpacing()};
    return {0, fontMetrics().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _syncToolTip();
}

void ElidedLabel::_syncToolTip() {
    const QStringList shown = shownLines();
    const bool whole = maxLines_ == 1 ? shown.value(0) == text() : shown.join(u' ') == text().simplified();
    setToolTip(whole ? QString() : text());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(colour_.isValid() ? colour_ : palette().color(QPalette::WindowText));
    p.setFont(font());
    const QRect area = contentsRect();
    if (maxLines_ == 1) {
        p.drawText(area, int(alignment()), shownLines(area.width()).value(0));
        return;
    }
    const int step = fontMetrics().lineSpacing();
    int y = area.top();
    for (const QString& line : shownLines(area.width())) {
        p.drawText(QRect(area.left(), y, area.width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}
