#include "ui/long_text.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace {

const QChar kEllipsis(0x2026);

// The first `count` characters or a few fewer, up to a boundary between two
// characters as the reader sees them. The boundary is found in a little more
// than `count`: what follows the next character does not move it.
QString _head(const QString& text, qsizetype count) {
    const QString head = text.left(count + 64);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, head);
    characters.setPosition(count);
    if (characters.isAtBoundary() || characters.toPreviousBoundary() > 0)
        return head.left(characters.position());
    // One character of thousands of stacked accents: cut between code points.
    return head.left(head.at(count).isLowSurrogate() ? count - 1 : count);
}

// The last `count` characters or a few fewer, from such a boundary.
QString _tail(const QString& text, qsizetype count) {
    const qsizetype from = text.size() - count;
    const qsizetype before = std::max<qsizetype>(0, from - 64);
    const QString tail = text.mid(before);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, tail);
    characters.setPosition(from - before);
    if (characters.isAtBoundary() || characters.toNextBoundary() > 0)
        return tail.mid(characters.position());
    return text.mid(text.at(from).isLowSurrogate() ? from + 1 : from);
}

} // namespace

QString LongText::oneLine(const QString& text) {
    return isLong(text) ? _head(text, kOneLineChars) : text;
}

QString LongText::oneLine(const QString& text, Qt::TextElideMode mode) {
    if (!isLong(text))
        return text;
    switch (mode) {
    case Qt::ElideNone:
        return oneLine(text);
    case Qt::ElideLeft:
        return kEllipsis + _tail(text, kOneLineChars);
    case Qt::ElideMiddle:
        return _head(text, kOneLineChars / 2) + kEllipsis + _tail(text, kOneLineChars / 2);
    case Qt::ElideRight:
        break;
    }
    return _head(text, kOneLineChars) + kEllipsis;
}

QString LongText::elided(const QFontMetrics& metrics, const QString& text, Qt::TextElideMode mode,
                         int width) {
    return metrics.elidedText(oneLine(text, mode), mode, width);
}

void LongText::setButtonText(QAbstractButton* button, const QString& text) {
    button->setText(oneLine(text, Qt::ElideRight));
    if (isLong(text)) {
        button->setToolTip(text);
        button->setAccessibleName(text);
    }
}
