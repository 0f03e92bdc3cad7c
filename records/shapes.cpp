/*
 * Reads records into plain values, one braced list per shape. Values go in by position, so the
 * keys must follow the header's field order: two swapped text keys would still compile. The last
 * two functions derive a name and an address.
 */
#include "records/shapes.h"

#include "api/json.h"
#include "platform/config.h"

using namespace Qt::StringLiterals;

Money Money::read(const JsonRef& value) {
    return {Record(value).s("text")};
}

MissedClass MissedClass::read(const Record& r) {
    return {r.i("id"), r.s("class_title"), r.sn("missed_at"), r.sn("reply_by")};
}

WorkItem WorkItem::read(const Record& r) {
    return {r.i("id"),      r.s("title"),  r.s("class"),     r.s("school"), r.s("school_slug"),
            r.sn("due_at"), r.sn("score"), r.b("handed_in"), r.b("late")};
}

LiveClass LiveClass::read(const Record& r) {
    return {r.i("id"),    r.s("title"), r.s("status"),      r.sn("starts_at"), r.i("duration_minutes"),
            r.s("class"), r.s("host"),  r.s("school_slug"), r.b("can_join"),   r.s("school")};
}

Enrolment Enrolment::read(const Record& r) {
    return {r.s("class"), r.s("school")};
}

FigureChange FigureChange::read(const Record& r) {
    return {r.s("dir"), r.s("text")};
}

ChartPoint ChartPoint::read(const Record& r) {
    return {r.s("label"), r.i("n"), r.s("long")};
}

// Splitting keeps empty parts, so "Ada Obi" gives "Ada", and an empty name gives "" from a list
// that still has a first item.
QString firstName(const Record* user) {
    if (!user)
        return QString();
    return user->s("name").split(u' ').first();
}

QUrl liveRoomUrl(const LiveClass& live) {
    // The slug comes from the service: kept to one path segment, so that no
    // value can move the address elsewhere on the site.
    const QString slug = QString::fromUtf8(QUrl::toPercentEncoding(live.schoolSlug));
    // Slug "green/field" and id 7 make the path "/i/green%2Ffield/live/7".
    return Config::webUrl(QStringLiteral("/i/") + slug + QStringLiteral("/live/") + QString::number(live.id));
}
