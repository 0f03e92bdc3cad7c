#include "records/shapes.h"

#include "api/json.h"

using namespace Qt::StringLiterals;

MissedClass MissedClass::read(const Record& r) {
    return {r.i("id"), r.s("class_title"), r.sn("missed_at"), r.sn("reply_by")};
}

WorkItem WorkItem::read(const Record& r) {
    return {r.i("id"),      r.s("title"),  r.s("class"),     r.s("school"), r.s("school_slug"),
            r.sn("due_at"), r.sn("score"), r.b("handed_in"), r.b("late")};
}

LiveClass LiveClass::read(const Record& r) {
    return {r.i("id"),    r.s("title"), r.s("status"),      r.sn("starts_at"), r.i("duration_minutes"),
            r.s("class"), r.s("host"),  r.s("school_slug"), r.b("can_join")};
}

Alert Alert::read(const Record& r) {
    return {r.i("id"), r.s("title"), r.s("body"), r.b("read"), r.sn("created_at")};
}

FigureChange FigureChange::read(const Record& r) {
    return {r.s("dir"), r.s("text")};
}

QString firstName(const std::optional<Record>& user) {
    if (!user)
        return QString();
    return user->s("name").split(u' ').first();
}
