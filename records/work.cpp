/*
 * Fetches a school's assignments and hands work in, turning each answer into a plain value. The
 * request paths all start from _assignmentsPath, so the slug is encoded in one place. Reading an
 * assignment descends into its attachments and, if there is one, the learner's submission. A
 * hand-in goes the other way: HandInPost::fields flattens the text and the removals into form
 * parts, which are sent with the new files.
 */
#include "records/work.h"

#include "api/api.h"
#include "api/json.h"
#include "records/paths.h"
#include "records/shapes.h"

using namespace Qt::StringLiterals;

namespace {

QString _assignmentsPath(const QString& slug) {
    return schoolPath(slug) + u"/assignments"_s;
}

} // namespace

AssignmentSummary AssignmentSummary::read(const Record& r) {
    return {r.i("id"),      r.s("title"),  r.s("class"), r.s("subject"),
            r.sn("due_at"), r.sn("score"), r.s("state"), r.s("state_label")};
}

// The file's name and address come from the same record as id and size, not from a nested one.
Attachment Attachment::read(const Record& r) {
    return {r.i("id"), r.i("size"), ServiceFile::read(r)};
}

Submission Submission::read(const Record& r) {
    return {r.sn("submitted_at"), r.b("late"),     r.i("revision"), r.b("marked"),
            r.sn("score"),        r.s("feedback"), r.s("body"),     readAll<Attachment>(r.list("files")),
            r.b("can_change")};
}

Assignment Assignment::read(const Record& r) {
    Assignment a;
    a.id = r.i("id");
    a.title = r.s("title");
    a.className = r.s("class");
    a.dueAt = r.sn("due_at");
    // Left unset for null, so that a maximum of 0 differs from none.
    if (!r.value("max_score").isNull())
        a.maxScore = r.i("max_score");
    a.allowLate = r.b("allow_late");
    a.instructions = r.s("instructions");
    a.files = readAll<Attachment>(r.list("files"));
    a.open = r.b("open");
    a.status = r.s("status");
    a.submissionType = r.s("submission_type");
    if (const std::optional<Record> submission = r.obj("submission"))
        a.submission = Submission::read(*submission);
    return a;
}

QList<QPair<QString, QString>> HandInPost::fields() const {
    QList<QPair<QString, QString>> parts{{u"body"_s, body}};
    // The index counts the parts and the value is the attachment's id: removing 12 and 40 gives
    // remove_file[0]=12 and remove_file[1]=40.
    for (qsizetype k = 0; k < removed.size(); ++k)
        parts.append({u"remove_file["_s + QString::number(k) + u']', QString::number(removed[k])});
    return parts;
}

HandInAnswer HandInAnswer::read(const Record& r) {
    return {r.b("late"), r.b("resubmitted")};
}

QCoro::Task<AssignmentList> fetchAssignments(Api* api, QString slug) {
    const JsonRef data = co_await api->get(_assignmentsPath(slug));
    co_return readAll<AssignmentSummary>(asList(data));
}

QCoro::Task<Assignment> fetchAssignment(Api* api, QString slug, qint64 id) {
    // For slug "green" and id 7 this is "/schools/green/assignments/7".
    const QString path = _assignmentsPath(slug) + u'/' + QString::number(id);
    const JsonRef data = co_await api->get(path);
    co_return Assignment::read(asMap(data));
}

QCoro::Task<HandInAnswer> handIn(Api* api, QString slug, qint64 id, HandInPost post,
                                 HandInProgress onProgress, QPointer<ApiCancel> cancel) {
    const QString path = _assignmentsPath(slug) + u'/' + QString::number(id) + u"/submit"_s;
    const Api::Fields fields = post.fields();
    const QString fileField = u"work[]"_s;
    const JsonRef data = co_await api->postFiles(path, fields, fileField, post.files, onProgress, cancel);
    co_return HandInAnswer::read(asMap(data));
}
