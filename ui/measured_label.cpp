#include "ui/measured_label.h"

#include <QPicture>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

MeasuredLabel::MeasuredLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {}

MeasuredLabel::Inputs MeasuredLabel::_inputs() const {
    return {text(),        font(),         alignment(),      textFormat(),      wordWrap(),
            margin(),      indent(),       frameWidth(),     contentsMargins(), sizePolicy(),
            minimumSize(), maximumWidth(), layoutDirection()};
}

MeasuredLabel::Measured& MeasuredLabel::_measured() const {
    Inputs now = _inputs();
    if (!(measured_.inputs == now))
        measured_ = {std::move(now), {}, {}, {}, {}, {}};
    return measured_;
}

// The common case, measured here: plain text with nothing else in the label.
// An empty text and tab stops are left to Qt's label.
bool MeasuredLabel::_measuresItself() const {
    return textFormat() == Qt::PlainText && !buddy() && pixmap().isNull() && picture().isNull() && !movie() &&
           !text().isEmpty() && !text().contains(u'\t');
}

// As Qt's label sizes its text for a width (-1: the width it would like).
QSize MeasuredLabel::_sizeForWidth(int width) const {
    const QFontMetrics metrics = fontMetrics();
    int hextra = 2 * margin();
    int vextra = hextra;
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int extra = indent();
    if (extra < 0 && frameWidth()) // no indent, but a frame
        extra = metrics.horizontalAdvance(u'x') - margin() * 2;
    if (extra > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += extra;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += extra;
    }
    const QMargins contents = contentsMargins();
    const bool tryWidth = width < 0 && wordWrap();
    if (tryWidth)
        width = std::min(metrics.averageCharWidth() * 80, maximumWidth());
    else if (width < 0)
        width = 2000;
    width -= hextra + contents.left() + contents.right();
    QSize box = _textBox(width);
    if (tryWidth && box.height() < 4 * metrics.lineSpacing() && box.width() > width / 2)
        box = _textBox(width / 2);
    if (tryWidth && box.height() < 2 * metrics.lineSpacing() && box.width() > width / 4)
        box = _textBox(width / 4);
    const QSize size(box.width() + hextra + contents.left() + contents.right(),
                     box.height() + vextra + contents.top() + contents.bottom());
    return size.expandedTo(minimumSize());
}

// The text's bounding box (wrapped at `width` when the label wraps), as Qt's
// font metrics give it.
QSize MeasuredLabel::_textBox(int width) const {
    Measured& measured = _measured();
    if (!measured.shaped) {
        QString text = this->text();
        for (QChar& c : text) {
            if (c == u'\r')
                c = u' ';
            else if (c == u'\n')
                c = QChar::LineSeparator;
        }
        measured.shaped = std::make_shared<QTextLayout>(text, font());
        QTextOption option;
        option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        option.setTextDirection(layoutDirection());
        measured.shaped->setTextOption(option);
        measured.shaped->setCacheEnabled(true);
    }
    // Laying the text out shapes it again: a box known to be the same is not
    // laid out again.
    if (measured.oneLine && (!wordWrap() || width >= measured.oneLine->first))
        return measured.oneLine->second;
    QTextLayout& layout = *measured.shaped;
    const qreal leading = QFontMetricsF(font()).leading();
    qreal height = -leading;
    qreal widest = 0;
    int lines = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        ++lines;
        line.setLineWidth(wordWrap() ? std::max(0, width) : 0x01000000);
        height = std::ceil(height + leading); // lines start on whole pixels
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    const QSize box = QRectF(0, 0, widest, height).toAlignedRect().size();
    if (lines == 1 || !wordWrap())
        measured.oneLine = {widest, box};
    return box;
}

int MeasuredLabel::heightForWidth(int width) const {
    Measured& measured = _measured();
    for (const auto& [at, height] : measured.heights)
        if (at == width)
            return height;
    const int height = _measuresItself() ? _sizeForWidth(width).height() : QLabel::heightForWidth(width);
    Measured& now = _measured(); // the same unless measuring polished the label
    if (now.heights.size() >= 6)
        now.heights.removeFirst();
    now.heights.append({width, height});
    return height;
}

QSize MeasuredLabel::sizeHint() const {
    if (_measuresItself()) {
        ensurePolished();
        std::optional<QSize>& hint = _measured().hint;
        if (!hint)
            hint = _sizeForWidth(-1);
        return *hint;
    }
    std::optional<QSize>& hint = _measured().hint;
    if (!hint)
        hint = QLabel::sizeHint();
    return *hint;
}

QSize MeasuredLabel::minimumSizeHint() const {
    if (_measuresItself()) {
        ensurePolished();
        Measured& measured = _measured();
        if (!measured.minimumHint) {
            const QSize hint = measured.hint ? *measured.hint : _sizeForWidth(-1);
            measured.hint = hint;
            // One line as tall, and as narrow as its widest word.
            QSize least(_sizeForWidth(0).width(), _sizeForWidth(QWIDGETSIZE_MAX).height());
            least.setHeight(std::min(least.height(), hint.height()));
            measured.minimumHint = least;
        }
        return *measured.minimumHint;
    }
    std::optional<QSize>& hint = _measured().minimumHint;
    if (!hint)
        hint = QLabel::minimumSizeHint();
    return *hint;
}
