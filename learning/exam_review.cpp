#include "learning/exam_review.h"
#include "records/paths.h"

#include "api/api.h"
#include "learning/exam_parts.h"
#include "session/session.h"
#include "ui/text_color.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include <set>

using namespace Qt::StringLiterals;

namespace Exams {

ReviewPage::ReviewPage(Session* session, QString slug, qint64 examId, qint64 attemptId, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"exam-review-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString path = schoolPath(slug) + u"/exams/"_s + QString::number(examId) + u"/attempts/"_s +
                         QString::number(attemptId) + u"/review"_s;
    layout->addWidget(new Loader([api = &session->api(), path] { return api->get(path); },
                                 [this](const JsonRef& data) { return _build(asMap(data)); }, this));
}

QWidget* ReviewPage::_build(const Record& data) {
    const QList<Record> questions = data.list("questions");
    auto* body = new PageBody(820);
    body->add(new PageTitle(ExamParts::asSent(data.value("score")) + u" out of "_s +
                            ExamParts::asSent(data.value("max_score")) + u" ("_s +
                            ExamParts::asSent(data.value("percent")) + u"%)"_s));
    int number = 0;
    for (const Record& question : questions)
        body->add(new ReviewCard(++number, question));
    return body;
}

ReviewCard::ReviewCard(int number, const Record& question, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"review-card"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 14);
    auto* card = new QFrame;
    card->setObjectName(u"review-card-frame"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        u"QFrame#review-card-frame { background: white; border: 1px solid %1; border-radius: 14px; }"_s.arg(
            Brand::css(Brand::cardBorder)));
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(10);

    const Json& yours = question.value("your_answer").json();
    std::set<qint64> chosen;
    if (yours.is_array())
        for (const Json& item : yours)
            chosen.insert(ExamParts::idOf(item));

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(
        ExamParts::label(u"Question "_s + QString::number(number), Brand::body(13), Brand::muted));
    if (!question.value("marks_awarded").isNull())
        header->addWidget(ExamParts::label(ExamParts::asSent(question.value("marks_awarded")) + u" / "_s +
                                               ExamParts::asSent(question.value("marks")),
                                           Brand::body(13, QFont::Bold), Brand::ink, u"review-marks"_s));
    header->addStretch(1);
    const Json& correct = question.value("correct").json();
    if (correct == Json(true))
        header->addWidget(new Pill(u"Right"_s, Tone::good));
    else if (correct == Json(false))
        header->addWidget(new Pill(u"Not right"_s, Tone::bad));
    column->addLayout(header);

    auto* prompt = ExamParts::label(question.s("prompt"), Brand::body(16, QFont::Medium), Brand::ink,
                                    u"review-prompt"_s);
    prompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(prompt);

    for (const Record& option : question.list("options")) {
        const qint64 id = ExamParts::idOf(option.value("id").json());
        const bool isChosen = chosen.count(id) > 0;
        const bool right = option.value("correct").json() == Json(true);
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        QLabel* icon = right      ? Brand::iconLabel(u"check_circle"_s, Brand::green, 20)
                       : isChosen ? Brand::iconLabel(u"cancel"_s, Brand::errorRed, 20)
                                  : Brand::iconLabel(u"radio_button_unchecked"_s, Brand::line, 20);
        icon->setObjectName(right ? u"option-right"_s : isChosen ? u"option-wrong"_s : u"option-other"_s);
        line->addWidget(icon, 0, Qt::AlignTop);
        const JsonRef label = option.value("label");
        line->addWidget(ExamParts::label(ExamParts::asSent(label) + (isChosen ? u"  (your answer)"_s : u""_s),
                                         Brand::body(14), Brand::text),
                        1);
        column->addLayout(line);
    }

    if (yours.is_string()) {
        column->addWidget(ExamParts::label(u"Your answer"_s, Brand::body(14, QFont::Bold), Brand::ink));
        const QString text = qs(yours.get<std::string>());
        auto* given = ExamParts::label(text.isEmpty() ? u"(no answer)"_s : text, Brand::body(14), Brand::text,
                                       u"review-yours"_s);
        given->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(given);
    }

    const Json& accepted = question.value("accepted_answers").json();
    if (accepted.is_array() && !accepted.empty()) {
        QStringList items;
        for (const Json& item : accepted)
            items.append(textOf(item));
        column->addWidget(ExamParts::label(u"Accepted: "_s + items.join(u", "_s),
                                           Brand::body(14, QFont::Medium), Brand::green,
                                           u"review-accepted"_s));
    }
    if (const QString feedback = question.s("feedback"); !feedback.isEmpty())
        column->addWidget(
            ExamParts::label(u"Teacher: "_s + feedback, Brand::body(14), Brand::text, u"review-feedback"_s));
    if (const QString explanation = question.s("explanation"); !explanation.isEmpty())
        column->addWidget(
            ExamParts::label(explanation, Brand::body(13.5), Brand::muted, u"review-explanation"_s));
}

} // namespace Exams
