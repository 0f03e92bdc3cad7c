/*
 * Reads the signed-in user's record into a value, either from the record the session holds or from
 * a fresh request. Both ways end in Me::read, so they treat malformed fields alike. Institution
 * and personal permissions keep text items only, while roles and platform permissions take any
 * item's text form.
 */
#include "records/shell.h"

#include "api/api.h"
#include "api/json.h"
#include "records/shapes.h"
#include "session/session.h"

namespace {

// Each item of a list in its text form; absent, null or not a list reads empty.
QStringList _texts(const Record& record, std::string_view key) {
    QStringList out;
    const JsonRef value = record.value(key);
    if (!value->is_array())
        return out;
    for (const auto& item : *value)
        out << textOf(item);
    return out;
}

// The text items of a list only: a number or a map never matches a permission.
QStringList _textItems(const Record& record, std::string_view key) {
    QStringList out;
    const JsonRef value = record.value(key);
    if (!value->is_array())
        return out;
    for (const auto& item : *value)
        if (item.is_string())
            out << qs(item.get_ref<const std::string&>());
    return out;
}

// A number here reads as "", where textOf would turn it into text.
QString _text(const Record& record, std::string_view key) {
    const JsonRef value = record.value(key);
    return value->is_string() ? qs(value->get_ref<const std::string&>()) : QString();
}

} // namespace

Institution Institution::read(const Record& r) {
    return {r.s("name"), r.s("slug"), _text(r, "type"), _text(r, "status"), _textItems(r, "permissions")};
}

Me Me::read(const Record& r) {
    Me me;
    me.id = textOf(r.value("id").json());
    me.name = r.s("name");
    me.roles = _texts(r, "roles");
    me.platformPermissions = _texts(r, "platform_permissions");
    me.personalPermissions = _textItems(r, "personal_permissions");
    me.actingChildProfile = r.b("acting_child_profile");
    me.guardianName = r.sn("guardian_name");
    me.unread = r.i("unread_notifications");
    // The list is built in full before it is assigned, so a JsonTypeError leaves institutions
    // empty and keeps the fields read above.
    try {
        me.institutions = readAll<Institution>(r.list("institutions"));
    } catch (const JsonTypeError&) {
    }
    return me;
}

Me Me::of(const Session& session) {
    const auto& me = session.me();
    // Signed out, this gives a default Me, whose id is "" and not the "null" of a record without
    // one.
    return me ? read(*me) : Me();
}

QCoro::Task<Me> fetchMe(Api* api) {
    const JsonRef data = co_await api->get(QStringLiteral("/me"));
    co_return Me::read(asMap(data));
}
