/*
 * Holds a registration's answers in three ordered lists of key and value: texts, choices and
 * ticks. Setters replace a value in place or append a new key, so fields keep the order in which
 * they first appeared. Changing the kind drops the errors but leaves the lists alone.
 * requestFields() finally flattens the lists into one, while errors from a failed request are kept
 * apart from the answers.
 */
#include "sign_in/sign_up_form.h"

#include "ui/form_errors.h"

using namespace Qt::StringLiterals;

namespace {

// The pointer returned points into the list, so use it before the list is next changed.
template <typename V> const V* _find(const QList<QPair<QString, V>>& list, const QString& key) {
    for (const auto& [k, v] : list)
        if (k == key)
            return &v;
    return nullptr;
}

// Sets the value under `key`, appending the key when it is new.
template <typename V> void _put(QList<QPair<QString, V>>& list, const QString& key, V value) {
    for (auto& [k, v] : list)
        if (k == key) {
            v = std::move(value);
            return;
        }
    list.append({key, std::move(value)});
}

} // namespace

SignUpForm::SignUpForm(SignUpOptions options)
    : options_(std::move(options)) {}

void SignUpForm::setKind(std::optional<QString> kind) {
    kind_ = std::move(kind);
    clearErrors();
}

// Registers the field as empty so that it is sent even if never edited; text already there is
// kept.
void SignUpForm::addText(const QString& key) {
    if (!_find(texts_, key))
        texts_.append({key, QString()});
}

void SignUpForm::setText(const QString& key, const QString& text) {
    _put(texts_, key, text);
}

QString SignUpForm::text(const QString& key) const {
    const QString* text = _find(texts_, key);
    return text ? *text : QString();
}

QList<SignUpChoice> SignUpForm::choicesFor(const QString& key) const {
    if (key == u"education_level"_s)
        return options_.learnerLevels;
    if (key == u"child_level"_s)
        return options_.childLevelChoices();
    if (key == u"child_class"_s) {
        QList<SignUpChoice> classes;
        // With no stage chosen the class list is empty. A class has no separate code, so its name
        // fills both parts of the choice.
        if (const auto level = choice(u"child_level"_s))
            for (const QString& name : options_.classesOf(*level))
                classes.append({name, name});
        return classes;
    }
    if (key == u"relationship"_s)
        return options_.relationships;
    if (key == u"category"_s)
        return kind_ == u"school"_s ? options_.schoolCategories : options_.orgCategories;
    if (key == u"state"_s)
        return options_.states;
    if (key == u"doc_type"_s)
        return options_.docTypes;
    return {};
}

std::optional<QString> SignUpForm::choice(const QString& key) const {
    const std::optional<QString>* value = _find(choices_, key);
    return value ? *value : std::nullopt;
}

void SignUpForm::choose(const QString& key, std::optional<QString> code) {
    // Compared before the new code is stored, since afterwards the two would always match. Picking
    // the same stage again therefore keeps the class; another stage, or none, clears it, as
    // classes belong to one stage.
    const bool otherStage = key == u"child_level"_s && choice(key) != code;
    _put(choices_, key, std::move(code));
    if (otherStage)
        _put(choices_, u"child_class"_s, std::optional<QString>());
}

bool SignUpForm::checked(const QString& key) const {
    const bool* on = _find(checks_, key);
    return on && *on;
}

void SignUpForm::setChecked(const QString& key, bool on) {
    _put(checks_, key, on);
}

// A document picked for one kind stays held after a switch, but counts only while the current kind
// needs one.
bool SignUpForm::sendsDocument() const {
    return kind_ && needsDocument(*kind_) && document_.has_value();
}

QString SignUpForm::fieldError(const QString& key) const {
    // The leading :: reaches the free function, which this method's own name would otherwise hide.
    return ::fieldError(fieldErrors_, key);
}

void SignUpForm::setFailure(const ApiException& failure) {
    fieldErrors_ = failure.fields();
    error_ = fieldErrors_.isEmpty() ? failure.message() : u"Please check the highlighted fields."_s;
}

void SignUpForm::clearErrors() {
    error_.reset();
    fieldErrors_.clear();
}

SignUpFields SignUpForm::requestFields() const {
    SignUpFields fields;
    if (kind_)
        fields.append({u"kind"_s, *kind_});
    for (const auto& [key, text] : texts_)
        // Passwords go exactly as typed: a space may be part of one.
        fields.append({key, key.contains(u"password"_s) ? text : text.trimmed()});
    // Unset choices and unticked boxes are left out altogether, whereas an empty text goes as an
    // empty value.
    for (const auto& [key, value] : choices_)
        if (value)
            fields.append({key, *value});
    for (const auto& [key, ticked] : checks_)
        if (ticked)
            fields.append({key, u"1"_s});
    fields.append({u"device_name"_s, thisDeviceName()});
    fields.append({u"platform"_s, u"macos"_s});
    fields.append({u"app_version"_s, u"2.1.0"_s});
    return fields;
}
