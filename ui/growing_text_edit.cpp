/*
 * Fixes a text box's height to its number of lines, measured again when the text changes or the
 * box is resized, since another width wraps the lines differently.
 */
#include "ui/growing_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <algorithm>

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent)
    , minLines_(minLines)
    , maxLines_(maxLines) {
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { _fit(); });
    _fit();
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    _fit();
}

void GrowingTextEdit::_fit() {
    // The plain-text layout measures its document in lines.
    const int lines =
        std::clamp(int(document()->documentLayout()->documentSize().height()), minLines_, maxLines_);
    const int frame =
        contentsMargins().top() + contentsMargins().bottom() + int(2 * document()->documentMargin()) + 2;
    const int height = lines * fontMetrics().lineSpacing() + frame;
    // Setting the height causes a resize, which calls _fit again; the comparison ends that round
    // once the height is right.
    if (height != this->height())
        setFixedHeight(height);
}
