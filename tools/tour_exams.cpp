// The tour's pictures of tests and exams: the list, an exam with and without a
// result, the start confirmation, every kind of question, the clock in red, an
// answer the service refused, the hand-in confirmation and the marked answers.

#include "tour_steps.h"

#include "learning/exam_parts.h"
#include "learning/take_exam.h"
#include "shell/shell.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"
#include "ui/row_list.h"

#include <QAbstractButton>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// 1300 high rather than 820, for pages that run longer than the usual window.
const QList<QSize> examTall{QSize(1280, 1300)};
const QList<QSize> wideSize{QSize(1280, 820)};

// Opens the row of the exam titled `title` on the list on show.
bool _openExam(QWidget* window, const QString& title) {
    // Needs a window and a list on show: rows hidden under another page do not count. False means
    // that no visible row has exactly this title, and the caller decides whether that is a
    // failure.
    for (auto* row : window->findChildren<RowWidget*>(u"exam-row"_s))
        if (row->isVisible() && row->row().title == title) {
            emit row->clicked();
            return true;
        }
    return false;
}

// Presses the square of question `number` (from 1) in the test's question panel.
bool _pickQuestion(QWidget* window, int number) {
    // Questions count from 1 and model rows from 0, so question 5 is row 4. With five rows, 6 is
    // turned down with false. A null window is accepted here, and callers must pass 1 or more.
    auto* grid = window ? window->findChild<ExamParts::QuestionGrid*>() : nullptr;
    if (!grid || number > grid->model()->rowCount())
        return false;
    // Runs the handlers of a click without a mouse press, so the view's own current item does not
    // move.
    emit grid->clicked(grid->model()->index(number - 1, 0));
    return true;
}

// A missing label gives an empty text, which never equals "Not saved". The window must not be
// null.
QString _status(QWidget* window) {
    auto* label = window->findChild<QLabel*>(u"save-status"_s);
    return label ? label->text() : QString();
}

} // namespace

// Visits finished exams first, then sits three tests. Each part starts from the list, so each must
// end back at the root page. Without "English comprehension" or "Fractions and decimals check" the
// walk ends early, while the other exams are passed over when their row is absent.
QCoro::Task<> Tour::_exams(QString prefix) {
    auto* shell = window_ ? window_->findChild<Shell*>() : nullptr;
    if (!shell)
        co_return;
    QPointer<ShellState> state = shell->state();
    state->go(u"exams"_s);
    co_await _settle();
    co_await _shoot(prefix + u"-exams"_s, u"learner: tests and exams, the whole list"_s, examTall);

    // A released result with its marked answers.
    if (!_openExam(window_, u"English comprehension"_s)) {
        _fail(u"learner: no \"English comprehension\" in the exams list"_s);
        co_return;
    }
    co_await _settle();
    co_await _shoot(prefix + u"-exam-result"_s, u"learner: an exam page with a released result"_s, examTall);
    if (_click(u"see-marked"_s)) {
        co_await _settle();
        co_await _shoot(prefix + u"-exam-review"_s, u"learner: the marked answers"_s, examTall);
        // Has to run while the marked answers are on show, since the button it presses is looked
        // up on that page.
        co_await _shootPdf(prefix + u"-exam-review-pdf"_s, u"learner: the marked answers as PDF"_s,
                           u"exam-review-save-pdf"_s);
    } else {
        _fail(u"learner: no \"See the marked answers\""_s);
    }
    // popToRoot rather than back: the marked answers were opened from the exam page, so a single
    // step could stop there, where no exam row is visible.
    if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
        stack->popToRoot();
    co_await _settle();

    // Waiting for the result.
    if (_openExam(window_, u"Civic Education quiz"_s)) {
        co_await _settle();
        co_await _shoot(prefix + u"-exam-waiting"_s, u"learner: an exam page whose result is waiting"_s,
                        wideSize);
        if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
            stack->popToRoot();
        co_await _settle();
    }

    // No result yet: start it, then every kind of question (free navigation).
    if (!_openExam(window_, u"Fractions and decimals check"_s)) {
        _fail(u"learner: no \"Fractions and decimals check\""_s);
        co_return;
    }
    co_await _settle();
    co_await _shoot(prefix + u"-exam-open"_s, u"learner: an exam page before any attempt"_s, examTall);
    // Its window into the learner's own calendar: the file saved, the notice on show.
    setNoticeDuration(60'000);
    // Leaves only the notice of this file, for the picture and for "toast-open".
    clearNotices(window_);
    if (_click(u"exam-add-to-calendar"_s)) {
        co_await _settle();
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        co_await _shoot(prefix + u"-exam-add-to-calendar"_s,
                        u"learner: the test's window added to the calendar, with Open and Show in folder"_s,
                        wideSize);
        _click(u"toast-open"_s); // the notice closes
    } else {
        _fail(u"learner: no \"Add to calendar\" on the exam page"_s);
    }
    setNoticeDuration(0);
    _click(u"start-exam"_s);
    co_await _settle();
    co_await _shoot(prefix + u"-exam-start"_s, u"learner: the start confirmation"_s, wideSize);
    // The confirming button has the same name in the start and the leave question, so what this
    // press does depends on the dialog that is up.
    _click(u"action"_s);
    co_await _settle();
    // The presses above are not tested one by one. The test page being there is the proof that
    // they worked, and without it the question steps would find nothing to press.
    if (!window_ || !window_->findChild<TakeExamPage*>()) {
        _fail(u"learner: the test did not start"_s);
        co_return;
    }
    // 1 single: choose; 2 multiple: tick two; 3 true/false; 4 short text; 5 essay.
    _clickFirst(u"option-"_s);
    // Leaves time for the choice to be saved, so that the picture shows it as saved.
    co_await QCoro::sleepFor(400ms);
    co_await _shoot(prefix + u"-take-single"_s,
                    u"learner: a single-choice question, saved; the question panel"_s);
    _pickQuestion(window_, 2);
    co_await _settle();
    if (window_) {
        const auto boxes = window_->findChildren<QAbstractButton*>();
        int ticked = 0;
        // Options of questions that are not on show are passed over, and the count stops after two
        // ticks.
        for (auto* box : boxes)
            if (box->objectName().startsWith(u"option-"_s) && box->isVisible() && ticked < 2) {
                box->click();
                ++ticked;
            }
    }
    co_await QCoro::sleepFor(400ms);
    co_await _shoot(prefix + u"-take-multiple"_s, u"learner: a multiple-choice question"_s, wideSize);
    _pickQuestion(window_, 3);
    co_await _settle();
    co_await _shoot(prefix + u"-take-true-false"_s, u"learner: a true or false question"_s, wideSize);
    _pickQuestion(window_, 4);
    co_await _settle();
    if (auto* edit = window_ ? window_->findChild<QLineEdit*>(u"answer-text"_s) : nullptr) {
        edit->setFocus();
        // insert() is treated as an edit and sends textEdited, which setText() would not.
        edit->insert(u"0.2"_s); // as typed: the delayed save follows
    }
    // No sleep before this picture, unlike the other answers, because it has to catch the save
    // still waiting. A single size matters too: each further size adds a wait in which the save
    // could finish.
    co_await _shoot(prefix + u"-take-short-text"_s,
                    u"learner: a short answer while its save waits (\"Saving...\")"_s, wideSize);
    _pickQuestion(window_, 5);
    co_await _settle();
    if (auto* essay = window_ ? window_->findChild<QPlainTextEdit*>(u"answer-essay"_s) : nullptr) {
        essay->setFocus();
        essay->insertPlainText(u"3/8 is 0.375, and 0.375 is less than 0.4, so 0.4 is larger."_s);
    }
    // Longer than the 400 ms after a ticked option, because a typed answer is saved only after a
    // delay of its own.
    co_await QCoro::sleepFor(1500ms);
    co_await _shoot(prefix + u"-take-essay"_s, u"learner: an essay question, the last: \"Hand in\""_s,
                    examTall);
    _click(u"hand-in"_s);
    co_await _settle();
    co_await _shoot(prefix + u"-take-hand-in"_s, u"learner: the hand-in confirmation"_s, wideSize);
    // The hand-in is called off so that the test stays open: the next step needs a running test to
    // leave.
    _click(u"cancel"_s);
    co_await _settle();
    if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
        stack->back();
    co_await _settle();
    co_await _shoot(prefix + u"-take-leave"_s, u"learner: leaving a test asks first"_s, wideSize);
    // Agrees to leave. The exam page may still lie under the test, hence popToRoot afterwards.
    _click(u"action"_s);
    co_await _settle();
    if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
        stack->popToRoot();
    co_await _settle();

    // A minute on the clock: red from the start. One question at a time.
    if (_openExam(window_, u"Quick-fire times tables"_s)) {
        co_await _settle();
        _click(u"start-exam"_s);
        co_await _settle();
        _click(u"action"_s);
        co_await _settle();
        co_await _shoot(prefix + u"-take-red-clock"_s,
                        u"learner: one question at a time, under two minutes left: the clock in red"_s,
                        wideSize);
        if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
            stack->back();
        co_await _settle();
        // Answers the question that leaving a running test brings up, as in the first test.
        _click(u"action"_s);
        co_await _settle();
        if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
            stack->popToRoot();
        co_await _settle();
    }

    // Answers the service refuses now and then: "Not saved".
    if (_openExam(window_, u"Spelling practice"_s)) {
        co_await _settle();
        _click(u"start-exam"_s);
        co_await _settle();
        _click(u"action"_s);
        co_await _settle();
        bool refused = false;
        // Each round makes one save and reads its outcome. The loop ends at the first refusal,
        // before another save can replace the "Not saved" state that is to be pictured. Six rounds
        // are the limit if the service takes them all.
        for (int n = 0; n < 6 && window_ && !refused; ++n) {
            _pickQuestion(window_, 2);
            co_await _settle();
            if (!window_)
                break;
            // Alternate between two options: each change is one more save.
            QList<QAbstractButton*> options;
            // Collected anew in each round, since going to the question may have rebuilt its
            // buttons. Rounds 0, 1 and 2 press the first, second and first option.
            for (auto* b : window_->findChildren<QAbstractButton*>())
                if (b->objectName().startsWith(u"option-"_s) && b->isVisible())
                    options << b;
            if (options.size() >= 2)
                options.at(n % 2)->click();
            co_await QCoro::sleepFor(600ms);
            // The sleep may have cost the window, and _status needs one, so window_ is tested
            // first.
            refused = window_ && _status(window_) == u"Not saved"_s;
        }
        if (refused)
            co_await _shoot(
                prefix + u"-take-not-saved"_s,
                u"learner: an answer the service refused: \"Not saved\", the banner, its square marked"_s,
                wideSize);
        else
            _fail(u"learner: no refused answer in \"Spelling practice\""_s);
        if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
            stack->back();
        co_await _settle();
        _click(u"action"_s);
        co_await _settle();
    }
    // Also runs when "Spelling practice" was not in the list, so the exams end on the root page
    // either way.
    if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
        stack->popToRoot();
    if (state)
        state->go(u"home"_s);
}
