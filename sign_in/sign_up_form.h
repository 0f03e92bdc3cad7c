#pragma once
// What a person has put into the registration form, apart from its widgets: the
// kind chosen, every typed text, choice and tick, the document, the errors of
// the last attempt, and the request's fields made from all of it. The page shows
// this state and writes into it; tests read it directly.
//
// Every value lives for the whole visit: going back to the chooser and picking
// another kind keeps what was typed, and the request carries the fields of every
// kind shown during the visit, texts in the order they were first shown.

#include "api/api_exception.h"
#include "api/upload_file.h"
#include "records/sign_in.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class SignUpForm {
public:
    SignUpForm() = default;
    explicit SignUpForm(SignUpOptions options);

    const SignUpOptions& options() const { return options_; }

    const std::optional<QString>& kind() const { return kind_; }
    // Choosing a kind (or going back to the chooser) starts without the last errors.
    void setKind(std::optional<QString> kind);

    // A text field shown for the first time takes its place in the request's order.
    void addText(const QString& key);
    void setText(const QString& key, const QString& text);
    QString text(const QString& key) const;

    // The options of a drop-down: the child's classes follow the chosen stage,
    // the categories the kind.
    QList<SignUpChoice> choicesFor(const QString& key) const;
    std::optional<QString> choice(const QString& key) const;
    // Another stage empties the class.
    void choose(const QString& key, std::optional<QString> code);

    bool checked(const QString& key) const;
    void setChecked(const QString& key, bool on);

    const std::optional<UploadFile>& document() const { return document_; }
    void setDocument(UploadFile file) { document_ = std::move(file); }
    // Sent as a multipart form: the kind is reviewed and a document was chosen.
    bool sendsDocument() const;

    // The form's own sentence: the service's message, or a pointer to the fields
    // when it named some.
    const std::optional<QString>& error() const { return error_; }
    QString fieldError(const QString& key) const;
    void setFailure(const ApiException& failure);
    void clearErrors();

    // The request's fields in the order they are sent: the kind, the texts
    // (trimmed, passwords as typed), the choices, the ticks, then the device.
    SignUpFields requestFields() const;

private:
    SignUpOptions options_;
    std::optional<QString> kind_;
    QList<QPair<QString, QString>> texts_;
    QList<QPair<QString, std::optional<QString>>> choices_;
    QList<QPair<QString, bool>> checks_;
    std::optional<UploadFile> document_;
    std::optional<QString> error_;
    ApiException::Fields fieldErrors_;
};
