#include "ui/long_text.h"

#include <QTextBoundaryFinder>

QString LongText::oneLine(const QString& text) {
    if (!isLong(text))
        return text;
    // The boundary before the cap is found in a little more than the cap:
    // what follows the next character does not move it.
    const QString head = text.left(kOneLineChars + 64);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, head);
    characters.setPosition(kOneLineChars);
    if (characters.isAtBoundary() || characters.toPreviousBoundary() > 0)
        return head.left(characters.position());
    // One character of thousands of stacked accents: cut between code points.
    qsizetype cut = kOneLineChars;
    if (head.at(cut).isLowSurrogate())
        --cut;
    return head.left(cut);
}
