// The exams list, one exam's page with its start and result, and the marked
// review, from the service's answers to what the learner sees and what is sent.

#include "learning/exams.h"

#include "api/api.h"
#include "learning/exam_review.h"
#include "learning/take_exam.h"
#include "session/session.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/now.h"
#include "ui/page_stack.h"
#include "ui/row_list.h"
#include "ui/section.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The scripted answers and the request counts below are built on this path. Its school part has to
// match the u"north-high"_s that the tests pass to the pages, or the pages would ask for an
// address that has no scripted answer.
const QString list = u"/api/v1/schools/north-high/exams"_s;

// An exam seen on Tuesday 4 March 2025 at noon: open since Monday, closing Friday.
Json _exam(const Json& more = Json::object()) {
    // On its own this exam can be started: the window is open, 0 of 2 attempts are used and
    // nothing is in progress. It has no "result" and no "pass_mark" key, so a test that needs one
    // adds it through `more`.
    Json exam = Json::parse(R"({"id": 5, "title": "Fractions quiz", "kind": "test", "class": "9B",
        "subject": "Maths", "duration_minutes": 30, "opens_at": "2025-03-03T09:00:00",
        "closes_at": "2025-03-07T17:00:00", "window_open": true, "in_progress": false, "attempts_used": 0,
        "max_attempts": 2, "free_navigation": true, "instructions": ""})");
    // The merge is by top-level key: a "result" given in `more` goes in whole, and a null stays in
    // the exam as null. It can add or replace keys but not remove them.
    exam.update(more);
    return exam;
}

} // namespace

// Drives the exam pages against a scripted server. A test first scripts the answer, then opens the
// page, waits until it has loaded and compares the visible texts in order, so a missing, extra or
// moved text fails. QTest runs init() and cleanup() around each test function and around each of
// its data rows, so no row sees the pages or requests of the one before.
class TestExams : public QObject, PageFixture {
    Q_OBJECT

private:
    // Opens exam 5 on top of the root page. The answer is scripted before the page is opened,
    // because opening it starts the load. Returns null when the page is not there or does not
    // finish loading, so callers check the pointer before using it.
    ExamPage* _examPage(const Json& exam) {
        server_->on("GET", list + u"/5"_s, 200, dataAnswer(exam));
        openExamPage(stack_->root(), session_, u"north-high"_s, 5);
        auto* page = stack_->findChild<ExamPage*>();
        return page && waitLoaded(page) ? page : nullptr;
    }
    // A missing section gives a marker text instead of an empty list, so a failed comparison shows
    // whether the section was absent or merely had no text.
    QStringList _section(QWidget* page, const QString& name) {
        auto* section = page->findChild<Section*>(name);
        return section ? visibleTexts(section) : QStringList{u"<no section>"_s};
    }
    // The option icons of a review card, in order: right, wrong (chosen) or other.
    static QStringList _icons(QWidget* card) {
        // The verdict is read from the icon's object name, since the visible texts don't tell a
        // right option from a wrong one. The prefix keeps the card's other labels out of the list.
        QStringList names;
        for (auto* label : card->findChildren<QLabel*>())
            if (label->objectName().startsWith(u"option-"_s))
                names << label->objectName();
        return names;
    }
    Dialog* _dialog() {
        // The predicate stores what it finds, so the outcome of the wait can be dropped: after 5
        // seconds without a dialog the pointer is simply still null.
        Dialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = Dialog::current(window_)) != nullptr; }, 5000);
        return dialog;
    }

private slots:
    void init() {
        setUp({.window = {1280, 820}});
        session_->api().setToken(u"t1"_s);
        // Opening an exam needs a root page to start from. The plain widget counts as depth 0, so
        // an exam page is at depth 1 and an attempt opened from it at depth 2.
        stack_->setRoot(new QWidget);
    }
    void cleanup() { tearDown(); }

    // The title is copied into messages and searches: it can be selected.
    void titleCanBeCopied() {
        ExamPage* page = _examPage(_exam());
        QVERIFY(page);
        QCOMPARE(selectAndCopy(page->findChild<QLabel*>(u"page-title"_s)), u"Fractions quiz"_s);
    }

    // The match is exact and case-sensitive, with "Test" as the fallback: both an empty kind and
    // "Exam" with a capital read "Test".
    void kind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("exam") << "exam"
                              << "Exam";
        QTest::newRow("test") << "test"
                              << "Test";
        QTest::newRow("none") << ""
                              << "Test";
        QTest::newRow("capitalised is another word") << "Exam"
                                                     << "Test";
    }
    void kind() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QCOMPARE(examKind(kind), text);
    }

    // Each row changes a few keys of an exam that is otherwise open, which shows the precedence: a
    // result or a running attempt decides the label although window_open is still true.
    void status_data() {
        QTest::addColumn<Json>("more");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Tone>("tone");
        QTest::newRow("released result") << Json{{"result", {{"percent", 75}}}} << "75%" << Tone::good;
        // "waiting" may be a sentence or plain true, and both give the same label. A null percent
        // counts as no percent, so the next row falls through to waiting instead of showing a
        // figure.
        QTest::newRow("result waiting")
            << Json{{"result", {{"waiting", "Marking"}}}} << "Waiting for result" << Tone::info;
        QTest::newRow("percent null, waiting") << Json{{"result", {{"percent", nullptr}, {"waiting", true}}}}
                                               << "Waiting for result" << Tone::info;
        QTest::newRow("in progress") << Json{{"in_progress", true}} << "In progress" << Tone::warn;
        QTest::newRow("open now") << Json::object() << "Open now" << Tone::warn;
        // The window is still open here, but 2 of 2 attempts are used, so the learner can do
        // nothing more and the label is "Closed".
        QTest::newRow("open, all attempts used") << Json{{"attempts_used", 2}} << "Closed" << Tone::neutral;
        // With the window shut, the opening time decides: 5 March is still ahead of noon on 4
        // March, so the label names it. The next row keeps the opening of 3 March, which is past,
        // and reads "Closed".
        QTest::newRow("opens later") << Json{{"window_open", false}, {"opens_at", "2025-03-05T09:00:00"}}
                                     << "Opens Wed 5 Mar, 9:00 am" << Tone::neutral;
        QTest::newRow("closed a minute ago")
            << Json{{"window_open", false}, {"closes_at", "2025-03-04T11:59:00"}} << "Closed"
            << Tone::neutral;
    }
    void status() {
        QFETCH(Json, more);
        QFETCH(QString, label);
        QFETCH(Tone, tone);
        const ExamStatus::Look look = ExamStatus::lookFor(Exam::read(Record(_exam(more))), currentTime());
        QCOMPARE(look.label, label);
        QCOMPARE(look.tone.fg, tone.fg);
        // The pill is built without being handed a time, yet it has to show the same label as the
        // call above, which was given currentTime().
        ExamStatus pill{Exam::read(Record(_exam(more)))};
        QCOMPARE(pill.text(), label);
    }

    void listSplitsOpenAndClosed() {
        // One exam for each way through the split. The open quiz goes to the first list, and the
        // old exam, which closed at 11:59, a minute before the fixed noon, goes to the second. The
        // third has a shut window but no closing time.
        Json exams = Json::array({
            _exam({{"id", 1}, {"title", "Open quiz"}}),
            _exam({{"id", 2},
                   {"title", "Old exam"},
                   {"kind", "exam"},
                   {"window_open", false},
                   {"closes_at", "2025-03-04T11:59:00"}}),
            _exam({{"id", 3}, {"title", "No end"}, {"window_open", false}, {"class", ""}}),
        });
        // _exam() can't leave a key out, so the fixture's Friday closing is erased here to get an
        // exam without an end.
        exams[2].erase("closes_at");
        server_->on("GET", list, 200, dataAnswer(exams));
        auto* page = new ExamsPage(session_, u"north-high"_s);
        stack_->setRoot(page);
        QVERIFY(waitLoaded(page));
        QVERIFY(showsText(page, u"Tests and exams"_s));
        QVERIFY(showsText(page, u"Take tests on time and see your results."_s));
        // "No end" stays in the first list although its own status reads "Closed": a shut window
        // alone does not move an exam to the closed list. Its empty class is dropped together with
        // the separator, giving "Test · Maths · 30 min".
        QCOMPARE(_section(page, u"exams-open"_s),
                 (QStringList{u"Open and coming up"_s, u"Open quiz"_s, u"Test · 9B · Maths · 30 min"_s,
                              u"Open now"_s, u"No end"_s, u"Test · Maths · 30 min"_s, u"Closed"_s}));
        QCOMPARE(_section(page, u"exams-closed"_s),
                 (QStringList{u"Closed"_s, u"Old exam"_s, u"Exam · 9B · Maths · 30 min"_s, u"Closed"_s}));
        // The rows come in the order shown, across both sections: Open quiz, No end, Old exam.
        // Index 2 is therefore the one of kind "exam", with the other icon.
        const auto rows = page->findChildren<RowWidget*>(u"exam-row"_s);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0)->row().icon, u"quiz"_s);
        QCOMPARE(rows.at(2)->row().icon, u"school"_s);
        for (const RowWidget* row : rows)
            QCOMPARE(row->row().iconStyle, Brand::IconStyle::outlined);
        QCOMPARE(rows.at(0)->row().iconColor, QColor(0x6B, 0x3B, 0x86));

        // A row opens the exam page on top; coming back reloads the list.
        server_->on("GET", list + u"/1"_s, 200, dataAnswer(_exam({{"id", 1}})));
        // Forgets the request of the first load, so that the one counted after coming back is the
        // reload.
        server_->clearRequests();
        rows.at(0)->clicked();
        QTRY_COMPARE(stack_->depth(), 1);
        stack_->back();
        QTRY_COMPARE(server_->requestsTo(list).size(), 1);
    }

    void emptyLists() {
        // An empty array is a successful answer: the page still finishes loading and shows a
        // message for each of its two lists.
        server_->on("GET", list, 200, dataAnswer(Json::array()));
        auto* page = new ExamsPage(session_, u"north-high"_s);
        stack_->setRoot(page);
        QVERIFY(waitLoaded(page));
        QVERIFY(showsText(page, u"No tests coming up."_s));
        QVERIFY(showsText(page, u"Nothing yet."_s));
    }

    void examPageFacts_data() {
        QTest::addColumn<Json>("more");
        QTest::addColumn<QStringList>("about");
        // Label and value alternate, four facts in eight texts. The one-minute row uses mid(2) to
        // drop the first pair and put its own "1 minute" there.
        const QStringList common{u"Time allowed"_s,       u"30 minutes"_s, u"Opens"_s,
                                 u"Mon 3 Mar, 9:00 am"_s, u"Closes"_s,     u"Fri 7 Mar, 5:00 pm"_s,
                                 u"Attempts"_s,           u"0 of 2 used"_s};
        QTest::newRow("test, free, no pass mark")
            << Json::object()
            << (QStringList{u"About this test"_s} + common +
                QStringList{u"Moving between questions"_s, u"You can go back and change answers"_s});
        // A pass mark of 0 is a real value and shows as "0%". Only a missing or null one leaves
        // the fact out, as the first and last rows check.
        QTest::newRow("exam, one at a time, pass mark 0")
            << Json{{"kind", "exam"}, {"free_navigation", false}, {"pass_mark", 0}}
            << (QStringList{u"About this exam"_s} + common +
                QStringList{u"Pass mark"_s, u"0%"_s, u"Moving between questions"_s,
                            u"One question at a time, no going back"_s});
        QTest::newRow("one minute") << Json{{"duration_minutes", 1}}
                                    << (QStringList{u"About this test"_s, u"Time allowed"_s, u"1 minute"_s} +
                                        common.mid(2) +
                                        QStringList{u"Moving between questions"_s,
                                                    u"You can go back and change answers"_s});
        QTest::newRow("pass mark null")
            << Json{{"pass_mark", nullptr}}
            << (QStringList{u"About this test"_s} + common +
                QStringList{u"Moving between questions"_s, u"You can go back and change answers"_s});
    }
    void examPageFacts() {
        QFETCH(Json, more);
        QFETCH(QStringList, about);
        auto* page = _examPage(_exam(more));
        QVERIFY(page);
        QCOMPARE(_section(page, u"exam-about"_s), about);
        // Either kind is accepted because the rows cover both; the heading compared above already
        // ties the kind to the row.
        QVERIFY(showsText(page, u"Test · 9B · Maths"_s) || showsText(page, u"Exam · 9B · Maths"_s));
        QVERIFY(showsText(stack_, u"Test"_s)); // the title bar
    }

    // A fact's value stays on one line, also a date of another year, at the
    // page area's widths beside the full and the narrow sidebar.
    void factValuesStayOnOneLine_data() {
        // The window is given the width of the page area alone: 1032, 732 and 828 pixels. The
        // tightest case is the 980 pixel window with the full sidebar, not the smaller window with
        // icons only.
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280 - 248;
        QTest::newRow("narrowest window") << 980 - 248;
        QTest::newRow("icons-only sidebar") << 900 - 72;
    }
    void factValuesStayOnOneLine() {
        QFETCH(int, width);
        window_->resize(width, 660);
        // A closing date outside the current year is written with its year, which makes the value
        // longer than the fixture's own dates.
        auto* page = _examPage(_exam({{"closes_at", "2026-12-23T16:15:00"}}));
        QVERIFY(page);
        // Gives the layout time to settle, since the heights and widths below are read from the
        // laid-out labels.
        QTest::qWait(50);
        const auto values = page->findChildren<QLabel*>(u"exam-fact-value"_s);
        // Time allowed, opens, closes, attempts and moving between questions make five. Without
        // this check the loop would pass on an empty list.
        QVERIFY(values.size() >= 5);
        bool year = false;
        for (auto* value : values) {
            year = year || value->text() == u"Wed 23 Dec 2026, 4:15 pm"_s;
            // A label lower than two line spacings holds a single line. The width check beside it
            // is needed as well, because a label squeezed below its size hint could be one line
            // high and still be cut off.
            QVERIFY2(value->height() < 2 * value->fontMetrics().lineSpacing(), qPrintable(value->text()));
            QVERIFY2(value->width() >= value->sizeHint().width(), qPrintable(value->text()));
        }
        // Proves that the long date was among the values measured.
        QVERIFY(year);
    }

    void oneMinuteToStart() {
        // The dialog words the time itself, so the singular "1 minute" is checked here as well as
        // among the page's facts.
        auto* page = _examPage(_exam({{"duration_minutes", 1}}));
        QVERIFY(page);
        page->findChild<QPushButton*>(u"start-exam"_s)->click();
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        QVERIFY(
            visibleTexts(dialog->card())
                .contains(
                    u"The timer starts now and keeps running even if you close the app. You have 1 minute."_s));
        dialog->findChild<QPushButton*>(u"cancel"_s)->click();
    }

    // The percent is written as the service sent it: 90 gives "90%" and 90.0 gives "90.0%". A
    // "waiting" text is shown word for word in place of the score.
    void examPageResult_data() {
        QTest::addColumn<Json>("result");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("seeAnswers");
        QTest::newRow("released, answers shown")
            << Json{{"score", 18},
                    {"max_score", 20},
                    {"percent", 90},
                    {"answers_available", true},
                    {"attempt_id", 44}}
            << QStringList{u"Your result"_s, u"18 out of 20 (90%)"_s, u"See the marked answers"_s} << true;
        QTest::newRow("released, answers as text true are not shown")
            << Json{{"score", 18}, {"max_score", 20}, {"percent", 90.0}, {"answers_available", "true"}}
            << QStringList{u"Your result"_s, u"18 out of 20 (90.0%)"_s} << false;
        QTest::newRow("waiting") << Json{{"waiting", "Your teacher is marking the written answers."}}
                                 << QStringList{u"Your result"_s,
                                                u"Your teacher is marking the written answers."_s}
                                 << false;
    }
    void examPageResult() {
        QFETCH(Json, result);
        QFETCH(QStringList, texts);
        QFETCH(bool, seeAnswers);
        auto* page = _examPage(_exam({{"result", result}, {"attempts_used", 2}}));
        QVERIFY(page);
        QCOMPARE(_section(page, u"exam-result"_s), texts);
        QCOMPARE(page->findChild<QPushButton*>(u"see-marked"_s) != nullptr, seeAnswers);
        QVERIFY(!page->findChild<QPushButton*>(u"start-exam"_s)); // 2 of 2 used
    }

    // A running attempt outranks the count: with 2 of 2 used the button is still there and reads
    // "Carry on", since continuing takes no new attempt.
    void startButton_data() {
        QTest::addColumn<Json>("more");
        QTest::addColumn<QString>("button"); // "" for none
        QTest::newRow("open") << Json::object() << "Start now";
        QTest::newRow("in progress") << Json{{"in_progress", true}, {"attempts_used", 2}} << "Carry on";
        QTest::newRow("all attempts used") << Json{{"attempts_used", 2}} << "";
        QTest::newRow("window shut") << Json{{"window_open", false}} << "";
    }
    void startButton() {
        QFETCH(Json, more);
        QFETCH(QString, button);
        auto* page = _examPage(_exam(more));
        QVERIFY(page);
        auto* start = page->findChild<QPushButton*>(u"start-exam"_s);
        // A missing button gives a null QString, which Qt compares equal to the empty text in the
        // data row.
        QCOMPARE(start ? start->text() : QString(), button);
    }

    void startAsksThenOpensTheAttempt_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("test") << "test"
                              << "Start the test?";
        QTest::newRow("exam") << "exam"
                              << "Start the exam?";
    }
    void startAsksThenOpensTheAttempt() {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        // Sets the kind through the exam's answer, so the dialog's title is checked against what
        // the service sent.
        auto* page = _examPage(_exam({{"kind", utf8(kind)}}));
        QVERIFY(page);
        page->findChild<QPushButton*>(u"start-exam"_s)->click();
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        QCOMPARE(
            visibleTexts(dialog->card()),
            (QStringList{
                title,
                u"The timer starts now and keeps running even if you close the app. You have 30 minutes."_s,
                u"Cancel"_s, u"Start"_s}));
        dialog->findChild<QPushButton*>(u"cancel"_s)->click();
        // Nothing signals that a page was not opened, so the test waits a moment before checking
        // that Cancel left the exam page on top.
        QTest::qWait(100);
        QCOMPARE(stack_->depth(), 1);

        // The 1800 seconds match the 30 minutes of the fixture. The empty question list is enough,
        // as only the opening of the attempt is tested here.
        server_->on(
            "POST", list + u"/5/start"_s, 200,
            dataAnswer({{"questions", Json::array()}, {"seconds_left", 1800}, {"free_navigation", true}}));
        page->findChild<QPushButton*>(u"start-exam"_s)->click();
        _dialog()->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_COMPARE(stack_->depth(), 2);
        auto* take = stack_->findChild<TakeExamPage*>();
        QVERIFY(take);
        QTRY_VERIFY(take->clockWidget()); // started
        // The count also covers the cancelled dialog, as the requests have not been cleared since:
        // one POST in all means Cancel sent none.
        QCOMPARE(server_->requestsTo(list + u"/5/start"_s).size(), 1);

        // Coming back from the attempt reloads the exam page.
        server_->clearRequests();
        // Going back from a running attempt asks first, so the depth falls to 1 only after the
        // dialog's action is clicked.
        stack_->back();
        _dialog()->findChild<QPushButton*>(u"action"_s)->click(); // "Leave"
        QTRY_COMPARE(stack_->depth(), 1);
        QTRY_COMPARE(server_->requestsTo(list + u"/5"_s).size(), 1);
    }

    void carryOnWithoutAsking() {
        // An attempt in progress is resumed through the same start address, but its timer is
        // already running, so the click goes straight to the attempt without the question.
        auto* page = _examPage(_exam({{"in_progress", true}}));
        QVERIFY(page);
        server_->on("POST", list + u"/5/start"_s, 200,
                    dataAnswer({{"questions", Json::array()}, {"seconds_left", 1800}}));
        page->findChild<QPushButton*>(u"start-exam"_s)->click();
        QTRY_COMPARE(stack_->depth(), 2);
        QVERIFY(!Dialog::current(window_));
    }

    // --- the marked review ---

    void review() {
        // The first question mixes answer ids as number and as text: 2 and "9" must both match
        // their options. The others cover a null verdict with an empty answer, a null answer with
        // no accepted answers, and values of the wrong type.
        const Json data = Json::parse(R"({"score": 18, "max_score": 20, "percent": 90, "questions": [
            {"prompt": "Pick the primes", "marks": 2, "marks_awarded": 1, "correct": false, "your_answer": [2, "9"],
             "options": [{"id": 2, "label": "Two", "correct": true}, {"id": 9, "label": "Nine", "correct": false},
                         {"id": 3, "label": "Three", "correct": true}, {"id": 4, "label": "Four"}],
             "feedback": "Three is prime too.", "explanation": "A prime has exactly two factors."},
            {"prompt": "Name the shape", "marks": 1, "marks_awarded": null, "correct": null, "your_answer": "",
             "accepted_answers": ["square", "a square"]},
            {"prompt": "Explain", "marks": 3, "correct": true, "your_answer": null, "accepted_answers": []},
            {"prompt": "One number", "marks": 1, "your_answer": 4,
             "options": [{"id": 4, "label": "Four", "correct": "true"}]}
        ]})");
        // The exam and attempt numbers in this path have to match the 5 and 44 given to the page
        // below.
        server_->on("GET", list + u"/5/attempts/44/review"_s, 200, dataAnswer(data));
        auto* page = new Exams::ReviewPage(session_, u"north-high"_s, 5, 44);
        stack_->push(page, u"Marked answers"_s);
        QVERIFY(waitLoaded(page));
        QVERIFY(showsText(page, u"18 out of 20 (90%)"_s));
        const auto cards = page->findChildren<Exams::ReviewCard*>();
        QCOMPARE(cards.size(), 4);
        // Marks and verdict are separate: 1 of 2 marks still reads "Not right". The note "(your
        // answer)" follows the chosen options, right or wrong, so Three has none.
        QCOMPARE(visibleTexts(cards[0]),
                 (QStringList{u"Question 1"_s, u"1 / 2"_s, u"Not right"_s, u"Pick the primes"_s,
                              u"Two  (your answer)"_s, u"Nine  (your answer)"_s, u"Three"_s, u"Four"_s,
                              u"Teacher: Three is prime too."_s, u"A prime has exactly two factors."_s}));
        // A correct option gets the right icon whether or not it was chosen, as Three shows. The
        // wrong icon is for a chosen option that is not correct; Four, not chosen and without a
        // "correct" key, is neither.
        QCOMPARE(_icons(cards[0]),
                 (QStringList{u"option-right"_s, u"option-wrong"_s, u"option-right"_s, u"option-other"_s}));
        // A null verdict shows neither "Right" nor "Not right", and null marks leave the marks
        // out. An empty text answer is still listed, as "(no answer)".
        QCOMPARE(visibleTexts(cards[1]), (QStringList{u"Question 2"_s, u"Name the shape"_s, u"Your answer"_s,
                                                      u"(no answer)"_s, u"Accepted: square, a square"_s}));
        // With a null answer and an empty accepted list, both blocks are left out altogether,
        // unlike the empty text of question 2.
        QCOMPARE(visibleTexts(cards[2]), (QStringList{u"Question 3"_s, u"Right"_s, u"Explain"_s}));
        // A single number is no list of chosen options; "true" as text is not a right option.
        QCOMPARE(visibleTexts(cards[3]), (QStringList{u"Question 4"_s, u"One number"_s, u"Four"_s}));
        QCOMPARE(_icons(cards[3]), QStringList{u"option-other"_s});
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after it;
// without that include the test's meta-object would be missing at link time.
ORLAVI_TEST_MAIN(TestExams)
#include "test_exams.moc"
