/*
 * Fetches what registration offers, sends the filled form and signs in with the result. The
 * options are read into plain lists that pair the code to send with the label to show.
 * registerAccount posts to one endpoint in two forms, depending on whether there is a document,
 * and both answers pass through Registration::read. adoptRegistration comes last, handing the
 * answer's token and user to the session.
 */
#include "records/sign_in.h"

#include "api/api.h"
#include "api/json.h"
#include "session/session.h"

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
    const Record map = asMap(data.value(key));
    for (const auto& [code, label] : map.json().items())
        result.append({qs(code), textOf(label)});
    return result;
}

// A list of plain values, each shown and sent in its text form.
QStringList _texts(const Json& value) {
    // Anything but a list gives no texts, and null items are dropped so that they do not show as a
    // choice.
    QStringList result;
    if (value.is_array())
        for (const Json& item : value)
            if (!item.is_null())
                result << textOf(item);
    return result;
}

} // namespace

SignUpOptions SignUpOptions::read(const Record& data) {
    SignUpOptions options;
    // The type is checked first because get<bool> throws on another type; a missing value or the
    // text "true" counts as not open.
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
    // A state has no code of its own, so its text is both sent and shown.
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

// Compares exact codes, so a kind that is not named here needs no document.
bool needsDocument(const QString& kind) {
    return kind == u"professional"_s || kind == u"school"_s || kind == u"organisation"_s;
}

QCoro::Task<SignUpOptions> fetchSignUpOptions(Api* api) {
    const JsonRef data = co_await api->get(u"/auth/register-options"_s);
    co_return SignUpOptions::read(asMap(data));
}

Registration Registration::read(const Record& answer) {
    // The user pointer is never null in a read answer: without a "user" map it points to an empty
    // Record, so adoptRegistration can dereference it.
    return {answer.b("review"), answer.s("message"), answer.s("token"),
            std::make_shared<const Record>(answer.obj("user").value_or(Record()))};
}

QString thisDeviceName() {
    return Api::deviceName();
}

QCoro::Task<Registration> registerAccount(Api* api, SignUpFields fields, std::optional<UploadFile> document,
                                          std::function<void(qint64 sent, qint64 total)> progress) {
    // Only this branch passes progress on; the JSON post below never calls it.
    if (document) {
        QList<UploadFile> files;
        files.append(*document);
        const JsonRef answer =
            co_await api->postFiles(u"/auth/register"_s, fields, u"document"_s, files, std::move(progress));
        co_return Registration::read(asMap(answer));
    }
    Json body = Json::object();
    // Each value goes as a JSON string, and of two fields with the same key the later one replaces
    // the earlier.
    for (const auto& [key, value] : fields)
        body[utf8(key)] = utf8(value);
    const JsonRef answer = co_await api->post(u"/auth/register"_s, body);
    co_return Registration::read(asMap(answer));
}

// The registration is taken by value, so its token and user stay alive in the coroutine while
// adopt is awaited.
QCoro::Task<> adoptRegistration(Session* session, Registration registration) {
    co_await session->adopt(registration.token, *registration.user);
}
