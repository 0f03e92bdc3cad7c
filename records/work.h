#pragma once
// Work set by a school's teachers: the list, one assignment with the teacher's
// files and the learner's hand-in, and the post that hands work in.
//
//   const AssignmentList items = co_await fetchAssignments(api, slug);
//   const Assignment assignment = co_await fetchAssignment(api, slug, id);
//   const HandInAnswer answer = co_await handIn(api, slug, assignment.id, post, onProgress, cancel);

#include "api/api_cancel.h"
#include "api/upload_file.h"
#include "records/files.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Api;
class Record;

// One row of the assignments list.
struct AssignmentSummary {
    qint64 id = 0;
    QString title;
    QString className; // "class"
    QString subject;
    std::optional<QString> dueAt; // "due_at"
    std::optional<QString> score; // the released mark as the service wrote it
    QString state;                // "due", "missing", "submitted", "late", "graded", ...
    QString stateLabel;           // "state_label": the pill's text

    static AssignmentSummary read(const Record& record);
};
using AssignmentList = QList<AssignmentSummary>;

// A file of an assignment: the teacher's, or one handed in. `id` and `size`
// are integers or their texts; the name is the value's text form.
struct Attachment {
    qint64 id = 0; // the key by which a handed-in file is removed
    qint64 size = 0;
    ServiceFile file; // name and url

    static Attachment read(const Record& record);
};

// The learner's current hand-in of an assignment.
struct Submission {
    std::optional<QString> submittedAt; // "submitted_at"
    bool late = false;
    qint64 revision = 0; // 1 for the first hand-in
    bool marked = false;
    std::optional<QString> score; // absent or null until the mark is released
    QString feedback;
    QString body;
    QList<Attachment> files; // a value that is not a list fails the reading
    bool canChange = false;  // "can_change"

    static Submission read(const Record& record);
};

// One assignment as its page shows it.
struct Assignment {
    qint64 id = 0;
    QString title;
    QString className;              // "class"
    std::optional<QString> dueAt;   // "due_at"
    std::optional<qint64> maxScore; // "max_score", when present and not null
    bool allowLate = false;         // "allow_late"
    QString instructions;
    QList<Attachment> files; // the teacher's; a value that is not a list fails the reading
    bool open = false;       // handing in is possible now
    QString status;          // "closed" when the teacher has closed it
    QString submissionType;  // "submission_type": "text", "file", anything else both
    std::optional<Submission> submission;

    static Assignment read(const Record& record);
};

// What a hand-in sends: the text, the handed-in files to remove (in the order
// marked) and the new files.
struct HandInPost {
    QString body;
    QList<qint64> removed;
    QList<UploadFile> files;

    // The form's text parts: "body" always, then remove_file[0], remove_file[1], ...
    QList<QPair<QString, QString>> fields() const;
};

// The service's answer to a hand-in.
struct HandInAnswer {
    bool late = false;
    bool resubmitted = false;

    static HandInAnswer read(const Record& record);
};

// Bytes of the hand-in sent so far and in all (total is -1 while unknown).
using HandInProgress = std::function<void(qint64 sent, qint64 total)>;

QCoro::Task<AssignmentList> fetchAssignments(Api* api, QString slug);
QCoro::Task<Assignment> fetchAssignment(Api* api, QString slug, qint64 id);
// One multipart post of the text parts and one "work[]" part per file. A
// `cancel` that fires fails it with the ApiException whose code is "cancelled".
QCoro::Task<HandInAnswer> handIn(Api* api, QString slug, qint64 id, HandInPost post,
                                 HandInProgress onProgress = {}, QPointer<ApiCancel> cancel = {});
