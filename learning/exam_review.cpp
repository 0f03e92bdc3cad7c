#include "learning/exam_review.h"

#include "learning/exam_parts.h"
#include "session/session.h"
#include "ui/printed_records.h"
#include "ui/printing.h"
#include "ui/text_color.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Exams {

ReviewPage::ReviewPage(Session* session, QString slug, qint64 examId, qint64 attemptId, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(slug) {
    setObjectName(u"exam-review-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Loader([api = &session->api(), slug = std::move(slug), examId,
                                  attemptId] { return fetchExamReview(api, slug, examId, attemptId); },
                                 [this](const ExamReview& review) { return _build(review); }, this));
}

void ReviewPage::setTest(QString title, QString className) {
    title_ = std::move(title);
    className_ = std::move(className);
}

QWidget* ReviewPage::_build(const ExamReview& review) {
    offerPrinting(
        this, u"exam-review"_s,
        documentOf([review, title = title_, className = className_, school = schoolNameOf(session_, slug_)] {
            return examReviewDocument(review, title, className, school);
        }));
    auto* body = new PageBody(820);
    body->add(
        new PageTitle(review.score + u" out of "_s + review.maxScore + u" ("_s + review.percent + u"%)"_s));
    int number = 0;
    for (const ReviewQuestion& question : review.questions)
        body->add(new ReviewCard(++number, question));
    return body;
}

ReviewCard::ReviewCard(int number, const ReviewQuestion& question, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"review-card"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 14);
    auto* card = new QFrame;
    card->setObjectName(u"review-card-frame"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        u"QFrame#review-card-frame { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
            Brand::css(Brand::surface), Brand::css(Brand::cardBorder)));
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(
        ExamParts::label(u"Question "_s + QString::number(number), Brand::body(13), Brand::muted));
    if (question.marksAwarded)
        header->addWidget(ExamParts::label(*question.marksAwarded + u" / "_s + question.marks,
                                           Brand::body(13, QFont::Bold), Brand::ink, u"review-marks"_s));
    header->addStretch(1);
    if (question.correct == true)
        header->addWidget(new Pill(u"Right"_s, Tone::good));
    else if (question.correct == false)
        header->addWidget(new Pill(u"Not right"_s, Tone::bad));
    column->addLayout(header);

    auto* prompt =
        ExamParts::label(question.prompt, Brand::body(16, QFont::Medium), Brand::ink, u"review-prompt"_s);
    prompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(prompt);

    for (const ReviewOption& option : question.options) {
        const bool isChosen = question.chosen.contains(option.id);
        const bool right = option.correct;
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        QLabel* icon = right      ? Brand::iconLabel(u"check_circle"_s, Brand::green, 20)
                       : isChosen ? Brand::iconLabel(u"cancel"_s, Brand::errorRed, 20)
                                  : Brand::iconLabel(u"radio_button_unchecked"_s, Brand::line, 20);
        icon->setObjectName(right ? u"option-right"_s : isChosen ? u"option-wrong"_s : u"option-other"_s);
        line->addWidget(icon, 0, Qt::AlignTop);
        line->addWidget(ExamParts::label(option.label + (isChosen ? u"  (your answer)"_s : u""_s),
                                         Brand::body(14), Brand::text),
                        1);
        column->addLayout(line);
    }

    if (question.written) {
        column->addWidget(ExamParts::label(u"Your answer"_s, Brand::body(14, QFont::Bold), Brand::ink));
        const QString& text = *question.written;
        auto* given = ExamParts::label(text.isEmpty() ? u"(no answer)"_s : text, Brand::body(14), Brand::text,
                                       u"review-yours"_s);
        given->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(given);
    }

    if (!question.accepted.isEmpty()) {
        column->addWidget(ExamParts::label(u"Accepted: "_s + question.accepted.join(u", "_s),
                                           Brand::body(14, QFont::Medium), Brand::green,
                                           u"review-accepted"_s));
    }
    if (!question.feedback.isEmpty())
        column->addWidget(ExamParts::label(u"Teacher: "_s + question.feedback, Brand::body(14), Brand::text,
                                           u"review-feedback"_s));
    if (!question.explanation.isEmpty())
        column->addWidget(
            ExamParts::label(question.explanation, Brand::body(13.5), Brand::muted, u"review-explanation"_s));
}

} // namespace Exams
