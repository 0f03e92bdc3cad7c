#pragma once
// What went wrong with a form, where the user looks for it: a red line under
// the field at fault, and the form's messages above it. The service answers a
// refused form with a message and the errors of its fields (ApiException's
// fields, "_" for a message of the whole form); the readers below pick them out
// the same way for every form.
//
//   error_ = fieldErrorLine(this);           // under the field
//   showFieldError(error_, fieldError(errors, u"note"_s), note_);
//   messages_ = new FormErrors(FormErrors::Look::lines, this);   // above the form
//   messages_->setMessages(distinctMessages(errors));

#include "api/api_exception.h"
#include "ui/theme.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// The line under a field: 12.5 pixels, error red, wrapping; hidden while it has
// no text. objectName "field-error" (give it another when a page has several).
QLabel* fieldErrorLine(QWidget* parent = nullptr);
// Shows `message` under the field, or hides the line when it is empty; the
// field's editor, when given, has the theme's red outline while there is one.
void showFieldError(QLabel* line, const QString& message, QWidget* editor = nullptr);
// The red outline of an editor whose value was refused, or the usual one again.
void setErrorOutline(QWidget* editor, bool error);

// The first message for `field`, empty when it has none.
QString fieldError(const ApiException::Fields& errors, const QString& field);
// Each message once, in the order given.
QStringList distinctMessages(const ApiException::Fields& errors);

// The messages above a form; hidden while there are none.
class FormErrors : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        banner, // in a rounded box of the tone's colours (bad, or info for a notice): sign-in, registration
        lines,  // each a red line of its own, 4 pixels apart: handing in, the reason for an absence
    };

    explicit FormErrors(Look look, QWidget* parent = nullptr);

    // Lines: the objectName of each line, and the space under the last.
    void setLineName(const QString& name) { lineName_ = name; }
    void setGapBelow(int pixels);

    // Each message once, in order; none hides the block.
    void setMessages(const QStringList& messages, const Tone& tone = Tone::bad);
    void setMessage(const QString& message, const Tone& tone = Tone::bad);

    QString text() const { return shown_.join(u'\n'); } // the messages shown, a line each
    Tone tone() const { return tone_; }

private:
    Look look_;
    QVBoxLayout* layout_;
    QLabel* banner_ = nullptr;
    QString lineName_;
    QStringList shown_;
    Tone tone_ = Tone::bad;
};
