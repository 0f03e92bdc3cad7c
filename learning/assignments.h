#pragma once
// Work set by the teachers of one school: the list of the `assignments` key
// ("To do", "Handed in and past") and the page of one assignment (instructions,
// attachments, the learner's work with its mark and feedback, and handing in).
//
//   new AssignmentsPage(session, slug);                          // a root page
//   const bool back = co_await openAssignmentPage(this, session, slug, id); // on top; reload when back

#include "records/work.h"
#include "ui/page_stack.h"
#include "ui/pill.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class Session;

// The pill tone of an assignment's state word: graded good, submitted and late
// info, missing bad, due warn, anything else neutral.
Tone stateTone(const QString& state);

// The list's two groups, each in the service's order: "To do" holds what is
// due, and what is missing with the label "Overdue"; the rest is past.
struct AssignmentGroups {
    AssignmentList toDo;
    AssignmentList past;
};
AssignmentGroups splitAssignments(const AssignmentList& items);

// A row's subtitle: class, subject and "Due <when>", the empty ones left out.
QString assignmentSubtitle(const AssignmentSummary& item);

class AssignmentsPage : public QWidget {
    Q_OBJECT
public:
    AssignmentsPage(Session* session, QString slug, QWidget* parent = nullptr);

private:
    QWidget* _build(const AssignmentList& items, std::function<QCoro::Task<>()> reload);
    QWidget* _row(const AssignmentSummary& item, std::function<QCoro::Task<>()> reload);
    QCoro::Task<> _open(qint64 id, std::function<QCoro::Task<>()> reload);

    Session* session_;
    QString slug_;
};

// The title line of an assignment's page: "Due <when>" or "No deadline",
// "Out of N" when `max_score` is given, "Late work accepted".
QString assignmentPageSubtitle(const Assignment& assignment);

// Leaving it (the back action, or any other way out that asks the page stack)
// asks first while work is being sent or a draft is not kept (HandInForm::confirmLeave).
class AssignmentPage : public QWidget, public BackGuard {
    Q_OBJECT
public:
    AssignmentPage(Session* session, QString slug, qint64 id, QWidget* parent = nullptr);

    // The title bar's text when the page is pushed: "Assignment".
    static QString title();

    QCoro::Task<bool> confirmBack() override;

private:
    QWidget* _build(const Assignment& assignment, std::function<QCoro::Task<>()> reload);
    QWidget* _yourWork(const Submission& submission);
    QWidget* _handInPart(const Assignment& assignment, std::function<QCoro::Task<>()> reload);

    Session* session_;
    QString slug_;
    qint64 id_;
};

// Pushes the page of assignment `id` on the page stack that holds `from`;
// completes when it has closed.
QCoro::Task<bool> openAssignmentPage(QWidget* from, Session* session, QString slug, qint64 id);
