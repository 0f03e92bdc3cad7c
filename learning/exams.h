#pragma once
// Tests and exams: the school's list (page key "exams"), one test's page with
// its facts, the learner's result and the button that starts or resumes an
// attempt, and the wording of a test's kind and status.
//
//   shell root:  new ExamsPage(session, slug)
//   on top:      const bool back = co_await openExamPage(this, session, slug, id);   // reload when back

#include "records/exams.h"
#include "ui/pill.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>

class Loader;
class Session;

// "Exam" for the kind "exam", else "Test".
QString examKind(const QString& kind);

// The status pill of one exam record: its result, a result waiting, an attempt
// running, open now, opening later, or closed.
class ExamStatus : public Pill {
    Q_OBJECT
public:
    explicit ExamStatus(const Exam& exam, QWidget* parent = nullptr);

    struct Look {
        QString label;
        Tone tone;
    };
    // Read against `now` (an opening time after it reads "Opens ...").
    static Look lookFor(const Exam& exam, const QDateTime& now);
};

class ExamsPage : public QWidget {
    Q_OBJECT
public:
    ExamsPage(Session* session, QString slug, QWidget* parent = nullptr);
    Loader* loader() const { return loader_; }

private:
    QWidget* _build(const ExamList& exams, std::function<QCoro::Task<>()> reload);
    QCoro::Task<> _open(qint64 id, std::function<QCoro::Task<>()> reload);

    Session* session_;
    QString slug_;
    Loader* loader_;
};

// One test: a page with the title bar "Test".
class ExamPage : public QWidget {
    Q_OBJECT
public:
    ExamPage(Session* session, QString slug, qint64 id, QWidget* parent = nullptr);
    Loader* loader() const { return loader_; }

    // Whether an attempt may be made now.
    static bool mayAttempt(const Exam& exam);

private:
    // One fact: the label muted on the left, the value semi-bold on the right.
    static QWidget* _row(const QString& label, const QString& value);
    QWidget* _build(const Exam& exam, std::function<QCoro::Task<>()> reload);
    QCoro::Task<> _attempt(Exam exam, std::function<QCoro::Task<>()> reload);
    QCoro::Task<> _review(qint64 attemptId, QString title, QString className);

    Session* session_;
    QString slug_;
    qint64 id_;
    Loader* loader_;
};

// Pushes the exam page on the stack that holds `from`; completes when it closes.
QCoro::Task<bool> openExamPage(QWidget* from, Session* session, QString slug, qint64 id);
