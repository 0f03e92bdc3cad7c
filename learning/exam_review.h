#pragma once
// The marked answers of one attempt: the total, then one card per question
// with the options (right, wrong, chosen), the learner's written answer, the
// accepted answers, the teacher's comment and an explanation. Read only.
//
//   co_await stack->push(new Exams::ReviewPage(session, slug, examId, attemptId), u"Marked answers"_s);

#include "records/exams.h"

#include <QWidget>

class Session;

namespace Exams {

class ReviewPage : public QWidget {
    Q_OBJECT
public:
    ReviewPage(Session* session, QString slug, qint64 examId, qint64 attemptId, QWidget* parent = nullptr);
    // The test's title and class, for the printed copy; set before it has loaded.
    void setTest(QString title, QString className);

private:
    QWidget* _build(const ExamReview& review);

    Session* session_;
    QString slug_;
    QString title_;
    QString className_;
};

// One marked question; `number` counts from 1.
class ReviewCard : public QWidget {
    Q_OBJECT
public:
    ReviewCard(int number, const ReviewQuestion& question, QWidget* parent = nullptr);
};

} // namespace Exams
