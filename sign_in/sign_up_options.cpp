/*
 * Turns the service's answer about registration into plain lists and answers lookups on them.
 * SignUpOptions::read goes through the parts of the answer once; the helpers above it each handle
 * one shape: a list of levels, a code-to-label map or a list of plain values. Lists keep the
 * service's order, and since the lookups stop at the first match, that order decides between
 * duplicates.
 */
#include "sign_in/sign_up_options.h"

using namespace Qt::StringLiterals;

namespace {

// Items of a list of levels: the id's text form is sent, the name shown.
QList<SignUpChoice> _levels(const Record& data, std::string_view key) {
    QList<SignUpChoice> result;
    for (const Record& item : data.list(key))
        result.append({textOf(item.value("id").json()), item.s("name")});
    return result;
}

// A code-to-label map, in the service's order.
QList<SignUpChoice> _codes(const Record& data, std::string_view key) {
    QList<SignUpChoice> result;
    // A named copy keeps the map alive for the loop, since items() only refers to it.
    const Record map = asMap(data.value(key));
    for (const auto& [code, label] : map.json().items())
        result.append({qs(code), textOf(label)});
    return result;
}

// A list of plain values, each shown and sent in its text form.
QStringList _texts(const Json& value) {
    QStringList result;
    // Anything but an array gives an empty list, and null items are dropped: ["A", null, "B"]
    // gives "A" and "B".
    if (value.is_array())
        for (const Json& item : value)
            if (!item.is_null())
                result << textOf(item);
    return result;
}

} // namespace

SignUpOptions SignUpOptions::read(const Record& data) {
    SignUpOptions options;
    // Only a JSON true opens registration; the text "true" or the number 1 leaves it closed.
    options.open = data.value("open")->is_boolean() && data.value("open")->get<bool>();
    if (!options.open)
        return options;
    for (const Record& item : data.list("kinds"))
        options.kinds.append({item.s("kind"), item.s("title"), item.s("summary")});
    options.learnerLevels = _levels(data, "learner_levels");
    for (const Record& item : data.list("child_levels"))
        options.childLevels.append(
            {textOf(item.value("id").json()), item.s("name"), _texts(item.value("classes").json())});
    options.relationships = _codes(data, "relationships");
    options.docTypes = _codes(data, "doc_types");
    options.schoolCategories = _codes(data, "school_categories");
    options.orgCategories = _codes(data, "org_categories");
    // A state has no code of its own, so the same text is both sent and shown.
    for (const QString& state : _texts(data.value("states").json()))
        options.states.append({state, state});
    return options;
}

QString SignUpOptions::titleOf(const QString& kind) const {
    for (const SignUpKind& k : kinds)
        if (k.kind == kind)
            return k.title;
    return {};
}

QStringList SignUpOptions::classesOf(const QString& levelId) const {
    for (const ChildLevel& level : childLevels)
        if (level.id == levelId)
            return level.classes;
    return {};
}

QList<SignUpChoice> SignUpOptions::childLevelChoices() const {
    QList<SignUpChoice> result;
    for (const ChildLevel& level : childLevels)
        result.append({level.id, level.name});
    return result;
}

bool needsDocument(const QString& kind) {
    return kind == u"professional"_s || kind == u"school"_s || kind == u"organisation"_s;
}
