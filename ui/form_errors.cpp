/*
 * Shows refused input in two places: a red line under a field, and a block of messages above the
 * form. Two readers take the list of field errors apart, giving one field's first message or the
 * distinct messages of all. Their results go straight into the displays, where an empty one hides
 * the line or the block. The block remembers what it last showed and rebuilds its separate lines
 * only when the messages differ.
 */
#include "ui/form_errors.h"

#include "ui/announce.h"
#include "ui/text_role.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QLabel* fieldErrorLine(QWidget* parent) {
    auto* line = textLabel({}, Brand::body(12.5), textColour(TextRole::error), true, parent);
    line->setObjectName(u"field-error"_s);
    line->setProperty("fieldError", true);
    line->hide();
    return line;
}

void showFieldError(QLabel* line, const QString& message, QWidget* editor) {
    line->setText(message);
    line->setVisible(!message.isEmpty());
    if (!editor)
        return;
    setErrorOutline(editor, !message.isEmpty());
    // A screen reader reads the error with the field, as its description.
    const char* const ownDescription = "descriptionBeforeError";
    // Stored at the first call only: by the second, the description may already hold an error, and
    // errors would pile up. An empty description counts as stored too. With "Max 500 words" as its
    // own text, the message "Required" gives "Required. Max 500 words", and an empty message
    // brings back "Max 500 words".
    if (!editor->property(ownDescription).isValid())
        editor->setProperty(ownDescription, editor->accessibleDescription());
    const QString own = editor->property(ownDescription).toString();
    editor->setAccessibleDescription(message.isEmpty() ? own
                                     : own.isEmpty()   ? message
                                                       : message + u". "_s + own);
}

void setErrorOutline(QWidget* editor, bool error) {
    // A property that was never set reads as false, so clearing an editor without an error skips
    // the polishing.
    if (editor->property("error").toBool() == error)
        return;
    // The theme's style sheet outlines [error="true"] editors: polished again to show it.
    editor->setProperty("error", error);
    editor->style()->unpolish(editor);
    editor->style()->polish(editor);
    editor->update();
}

QString fieldError(const ApiException::Fields& errors, const QString& field) {
    for (const auto& [key, message] : errors)
        if (key == field)
            return message;
    return {};
}

QStringList distinctMessages(const ApiException::Fields& errors) {
    QStringList messages;
    for (const auto& [field, message] : errors)
        if (!messages.contains(message))
            messages.append(message);
    return messages;
}

FormErrors::FormErrors(Look look, QWidget* parent)
    : QWidget(parent)
    , look_(look) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    if (look_ == Look::banner) {
        banner_ = new QLabel(this);
        banner_->setWordWrap(true);
        // Plain text, so that a message containing markup shows as it was written.
        banner_->setTextFormat(Qt::PlainText);
        banner_->setFont(Brand::body(13.5, QFont::Medium));
        banner_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout_->addWidget(banner_);
    }
    hide();
    // Told to screen readers as it appears and as its messages change.
    Announce::mark(this, Announce::Kind::alert);
}

void FormErrors::setGapBelow(int pixels) {
    layout_->setContentsMargins(0, 0, 0, pixels);
}

void FormErrors::setMessages(const QStringList& messages, const Tone& tone) {
    QStringList shown;
    for (const QString& message : messages)
        if (!message.isEmpty() && !shown.contains(message))
            shown.append(message);
    // Compared before shown_ is overwritten. Only the lines depend on it: the banner is styled
    // again each time, as its tone may change while its text stays.
    const bool same = shown == shown_;
    shown_ = shown;
    if (look_ == Look::banner) {
        tone_ = tone == Tone::bad ? Tone::bad : Tone::info;
        banner_->setStyleSheet(
            u"QLabel { color: %1; background: %2; border-radius: 10px; padding: 11px 14px; }"_s.arg(
                Brand::css(tone_.fg), Brand::css(tone_.bg)));
        banner_->setText(text());
    } else if (!same) {
        // takeAt hands over the layout item but not the label in it, so both are deleted.
        while (QLayoutItem* item = layout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& message : std::as_const(shown_)) {
            QLabel* line = textLabel(message, TextRole::error, this);
            line->setObjectName(lineName_);
            layout_->addWidget(line);
            line->show(); // now, so that what the block says counts it
        }
    }
    setVisible(!shown_.isEmpty());
    Announce::changed(this);
}

// An empty message is dropped by setMessages, so it hides the block.
void FormErrors::setMessage(const QString& message, const Tone& tone) {
    setMessages(QStringList{message}, tone);
}
