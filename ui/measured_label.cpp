#include "ui/measured_label.h"

#include "ui/long_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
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
        measured_ = {std::move(now), {}, {}, {}, {}, {}, {}, {}};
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
    // The indent counts only along an edge that the text is aligned to; a horizontally centred
    // label gets none in its width.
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
    // Short text is tried narrower so that it does not become one long strip. With a width of 400,
    // a single line of 150 px is not over 200 and skips this step, but it is over 100 and so is
    // laid out again at 100 below.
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
    // A long selectable text is measured in the document it is drawn from:
    // one layout for each width serves both.
    if (QTextDocument* document = _selectableDocument()) {
        document->setTextWidth(std::max(0, width));
        return QSizeF(document->idealWidth(), document->size().height()).toSize();
    }
    Measured& measured = _measured();
    if (!measured.shaped) {
        // A line that is elided never shows more than its start.
        QString text = _isLongLine() ? LongText::oneLine(this->text()) : this->text();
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
    return _layOut(width);
}

// Lays the shaped text out at `width`, as Qt's label would; its box.
QSize MeasuredLabel::_layOut(int width) const {
    Measured& measured = _measured();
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
    measured.laidOut = {width, QRectF(0, 0, widest, height).toAlignedRect().size()};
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
    // A long text's height is estimated for any width but the one it has on
    // screen: a page is laid out at several passing widths while it is built
    // and shown. Given a width, it is measured for it (resizeEvent).
    if (_isLongBody() && _measuresItself() && !(isVisible() && width == this->width()))
        return _longBodyHint(width).height();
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
            hint = _isLongBody() ? _longBodyHint() : _sizeForWidth(-1);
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
        if (!measured.minimumHint && _isLongBody()) {
            measured.minimumHint = _longBodyMinimum();
        } else if (!measured.minimumHint) {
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

// A long wrapped text is laid out only for the widths it is given: each
// layout shapes the whole text again, a tenth of a second or more for a
// megabyte. Its preferred size is Qt's label's width with the height that
// width would take estimated from the text's length; the height for any
// width it is given is exact.
bool MeasuredLabel::_isLongBody() const {
    return wordWrap() && text().size() >= LongText::kLongChars;
}

QSize MeasuredLabel::_longBodyHint(int labelWidth) const {
    const QFontMetrics metrics = fontMetrics();
    const int extra = 2 * margin() + contentsMargins().left() + contentsMargins().right();
    if (labelWidth < 0)
        labelWidth = std::min(metrics.averageCharWidth() * 80, maximumWidth());
    const int width = std::max(1, labelWidth - extra);
    const qint64 perLine = std::max(1, width / std::max(1, metrics.averageCharWidth()));
    const qint64 lines = text().size() / perLine + text().count(u'\n') + 1;
    const qint64 height = std::min<qint64>(QWIDGETSIZE_MAX, lines * metrics.lineSpacing());
    return QSize(width + extra,
                 int(height) + 2 * margin() + contentsMargins().top() + contentsMargins().bottom())
        .expandedTo(minimumSize());
}

// One line tall, and as narrow as the widest word of the text's start (a
// longer word further on may stand out of a label squeezed to its least).
QSize MeasuredLabel::_longBodyMinimum() const {
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    const QString start = text().left(LongText::kLongChars);
    for (const QStringView word : QStringView(start).split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word.toString()));
    const QMargins contents = contentsMargins();
    return QSize(widest + 2 * margin() + contents.left() + contents.right(),
                 metrics.height() + 2 * margin() + contents.top() + contents.bottom());
}

void MeasuredLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    _measureGivenWidth();
}

void MeasuredLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _measureGivenWidth();
}

// A long text given a width on screen is measured for it, and asks for the
// height it takes when the estimate was another.
void MeasuredLabel::_measureGivenWidth() {
    if (!_isLongBody() || !_measuresItself() || !isVisible())
        return;
    const int estimate = _longBodyHint(width()).height();
    if (heightForWidth(width()) != estimate)
        updateGeometry();
}

bool MeasuredLabel::_isLongLine() const {
    return !wordWrap() && LongText::isLong(text());
}

// A long text that is not selectable (Qt's label draws a selectable one from
// a layout of its own, kept for its width).
bool MeasuredLabel::_drawsItself() const {
    const Qt::TextInteractionFlags selecting = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    return _measuresItself() && !(textInteractionFlags() & selecting) &&
           (_isLongLine() || text().size() >= LongText::kLongChars);
}

void MeasuredLabel::paintEvent(QPaintEvent* event) {
    if (_isLongBody() && _drawsSelectable(event))
        return;
    if (!_drawsItself()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    Measured& measured = _measured();
    if (_isLongLine()) {
        if (!measured.elided || measured.elided->first != area.width()) {
            // The start of the text, with an ellipsis where it goes on.
            const QString line = LongText::oneLine(text(), Qt::ElideRight).replace(u'\n', u' ');
            measured.elided = {area.width(), fontMetrics().elidedText(line, Qt::ElideRight, area.width())};
        }
        style()->drawItemText(&painter, area, int(align), palette(), isEnabled(), measured.elided->second,
                              foregroundRole());
        if (toolTip().isEmpty())
            setToolTip(text());
        return;
    }
    if (!measured.shaped)
        _textBox(area.width());
    // Laid out again only when the width changed since the last measure.
    const QSize box = measured.laidOut && measured.laidOut->first == area.width() ? measured.laidOut->second
                                                                                  : _layOut(area.width());
    QPointF origin = area.topLeft();
    if (align & Qt::AlignVCenter)
        origin.ry() += std::max(0, (area.height() - box.height()) / 2);
    else if (align & Qt::AlignBottom)
        origin.ry() += std::max(0, area.height() - box.height());
    painter.setPen(palette().color(foregroundRole()));
    // Only the lines in view are drawn.
    measured.shaped->draw(&painter, origin, {}, QRectF(event->rect()));
}

// The document Qt's label keeps for a long selectable text, filled and set
// out as the label sets it out; null when there is none.
QTextDocument* MeasuredLabel::_selectableDocument() const {
    const Qt::TextInteractionFlags selecting = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    if (!_isLongBody() || !_measuresItself() || !(textInteractionFlags() & selecting))
        return nullptr;
    auto* document = findChild<QTextDocument*>();
    if (!document)
        return nullptr;
    // Qt's label fills its document when it first draws it.
    if (document->isEmpty())
        document->setPlainText(text());
    else if (document->characterCount() - 1 != text().size())
        return nullptr;
    // Each of these lays the whole document out again when set, even to the
    // value it has.
    if (document->documentMargin() != 0)
        document->setDocumentMargin(0);
    if (document->defaultFont().key() != font().key())
        document->setDefaultFont(font());
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask));
    if (option.wrapMode() != document->defaultTextOption().wrapMode() ||
        option.alignment() != document->defaultTextOption().alignment())
        document->setDefaultTextOption(option);
    return document;
}

// A long selectable text, drawn from the document Qt's label keeps for it, only
// the part in view (Qt's label draws, and so shapes, the whole document at
// every paint), with the label's selection; false when the label keeps no
// such document.
bool MeasuredLabel::_drawsSelectable(QPaintEvent* event) {
    QTextDocument* document = _selectableDocument();
    if (!document)
        return false;
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    document->setTextWidth(area.width());
    QPointF origin = area.topLeft();
    const qreal height = document->size().height();
    if (alignment() & Qt::AlignVCenter)
        origin.ry() += std::max(0.0, (area.height() - height) / 2);
    else if (alignment() & Qt::AlignBottom)
        origin.ry() += std::max(0.0, area.height() - height);

    QPainter painter(this);
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(event->rect()).translated(-origin);
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.cursorPosition = -1;
    if (hasSelectedText()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(document);
        selection.cursor.setPosition(selectionStart());
        selection.cursor.setPosition(selectionStart() + int(selectedText().size()), QTextCursor::KeepAnchor);
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selection.format.setBackground(palette().brush(group, QPalette::Highlight));
        selection.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        context.selections.append(selection);
    }
    painter.setClipRect(context.clip);
    document->documentLayout()->draw(&painter, context);
    return true;
}
