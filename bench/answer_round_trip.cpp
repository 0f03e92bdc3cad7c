// A test answer's round trip on the real test-taking page, fed by the tests'
// scripted service through a relay that times the service's own part: from the
// end of the pause after the last key of a written answer (the key plus 900 ms,
// when the save is due), and from the release of a click on a choice, to the
// end of the first frame that paints "Saved".
//
//   answer_round_trip [runs, default 5]
//
// Budget: at most the service's answer time + 20 ms (medians of the runs).

#include "api/api.h"
#include "child_run.h"
#include "learning/take_exam.h"
#include "platform/config.h"
#include "records/exams.h"
#include "relay.h"
#include "session/session.h"
#include "support/fake_platform.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr double kBudgetMs = 20;
const QSize kWindow(1280, 820);

// Keeps events flowing while it waits, so that timers, network answers and painting go on; a plain
// sleep would stop the page and the service with it.
void run(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The end of the first frame of the window that painted the status line
// reading "Saved".
class SavedFrame : public QObject {
public:
    // Has to exist before the key or click it times, or the frame could pass unseen. The filter
    // sits on the application because it needs the events of two widgets: the window's update
    // requests and the label's paints.
    SavedFrame(QWidget* window, QLabel* status)
        : window_(window)
        , status_(status) {
        qApp->installEventFilter(this);
    }
    ~SavedFrame() override { qApp->removeEventFilter(this); }

    // Waits for it (at most 10 s); 0 when none came.
    int64_t wait() {
        QElapsedTimer waited;
        waited.start();
        while (doneAt_ == 0 && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Still 0 when the ten seconds ran out, which callers take as a failure.
        return doneAt_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (doneAt_ != 0)
            return false;
        // Reached while the sendEvent below is running: the window's frame paints its children,
        // the label among them. A label painted with other text leaves the flag alone, so that
        // frame does not end the wait.
        if (event->type() == QEvent::Paint && watched == status_ && status_->text() == u"Saved"_s)
            statusPainted_ = true;
        // The event sent on below comes through this filter again; inFrame_ lets that second pass
        // go to the window instead of recursing.
        if (event->type() == QEvent::UpdateRequest && watched == window_ && !inFrame_) {
            // The whole frame (painting and flushing) runs here, to time its end.
            inFrame_ = true;
            QCoreApplication::sendEvent(watched, event);
            inFrame_ = false;
            if (statusPainted_)
                doneAt_ = monotonicNs();
            // The window has had the event already; passing it on would run the frame twice.
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
    QLabel* status_;
    bool statusPainted_ = false;
    bool inFrame_ = false;
    int64_t doneAt_ = 0;
};

struct Trip {
    double ms = 0;
    double serviceMs = 0;
    // What the budget is held against: 15 ms in all with 3 ms in the service leaves 12 ms for the
    // app.
    double overhead() const { return ms - serviceMs; }
};

// Times are in nanoseconds and come out in milliseconds. An exchange answered after the frame
// cannot have helped to bring it about, so its time is not taken off.
Trip measured(Relay& relay, int64_t from, int64_t doneAt) {
    std::vector<Exchange> exchanges;
    for (const Exchange& e : relay.since(from))
        if (e.answered <= doneAt)
            exchanges.push_back(e);
    return {double(doneAt - from) / 1e6, busyMs(exchanges)};
}

// Sorts by overhead and returns one whole run, so that the three printed figures belong together;
// separate medians might not add up. With an even count it takes the upper middle: of 4 trips, the
// third.
Trip medianTrip(std::vector<Trip> trips) {
    std::sort(trips.begin(), trips.end(),
              [](const Trip& a, const Trip& b) { return a.overhead() < b.overhead(); });
    return trips.empty() ? Trip{} : trips[trips.size() / 2];
}

Json question(int id, const char* type) {
    Json q = {{"id", id},
              {"type", type},
              {"prompt", "Which of the two fractions is larger, and why?"},
              {"marks", 2}};
    // Only a "single" question has options; the click loop finds them as "option-1" and
    // "option-2".
    if (std::string(type) == "single")
        q["options"] = Json::array({{{"id", 1}, {"label", "3/4"}}, {{"id", 2}, {"label", "2/3"}}});
    return q;
}

// Several widgets may carry the same name, and keys or clicks have to go to the one on show; null
// when none is visible.
template <typename T> T* visible(QWidget* in, const QString& name) {
    for (auto* widget : in->findChildren<T*>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);
    // A word or a zero reads as 0 and is raised to one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    FakePlatform platform;
    Config::set({u"https://learn.example.org"_s, u"help@example.org"_s});
    ScriptedServer server;
    Relay relay(QUrl(server.url()).port());
    // The session talks to the relay's port, not the scripted server's; otherwise no exchange
    // would be recorded and the service's part would count as overhead.
    Session session(new Api(new QNetworkAccessManager, u"http://127.0.0.1:%1"_s.arg(relay.port()),
                            std::chrono::seconds(60)));
    session.api().setToken(u"learner-token"_s); // answers go only with a sign-in
    Json questions = Json::array();
    // Odd numbers are written answers and even ones choices: the page opens on question 1 for the
    // first loop, and one step forward brings question 2 for the second.
    for (int n = 1; n <= 20; ++n)
        questions.push_back(question(n, n % 2 ? "text" : "single"));
    const QString base = u"/api/v1/schools/north-high/exams/5"_s;
    server.on("POST", base + u"/start"_s, 200,
              dataAnswer(Json{{"questions", questions}, {"seconds_left", 3600}, {"free_navigation", true}}));
    server.on("POST", base + u"/answer"_s, 200, dataAnswer(Json{{"seconds_left", 3600}}));

    QWidget window;
    window.resize(kWindow);
    auto* stack = new PageStack(&window);
    stack->resize(kWindow);
    stack->setRoot(new QLabel(u"Tests"_s));
    window.show();
    // A QPointer, because the page may be deleted while the event loop runs; the checks below then
    // see null.
    QPointer<TakeExamPage> page = new TakeExamPage(
        &session, u"north-high"_s, Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
    stack->push(page, u"Test"_s);
    QElapsedTimer waited;
    waited.start();
    while (!(page && page->findChild<QWidget*>(u"exam-questions"_s)) && waited.elapsed() < 30'000)
        run(20);
    // Lets the first layout and painting finish, so that they do not fall into the first timed
    // run.
    run(300);
    auto* status = page ? page->findChild<QLabel*>(u"save-status"_s) : nullptr;
    auto* field = page ? visible<QLineEdit>(page, u"answer-text"_s) : nullptr;
    if (!status || !field) {
        std::fprintf(stderr, "answer_round_trip: the test did not start on a written answer\n");
        return 1;
    }

    // A written answer: a key, then the pause; the save is due when it ends.
    std::vector<Trip> written;
    for (int k = 0; k < runs; ++k) {
        SavedFrame saved(&window, status);
        QTest::keyClick(field, char('a' + k));
        // Read after keyClick has returned, so the page's handling of the key itself lies before
        // the measured stretch.
        const int64_t keyAt = monotonicNs();
        const int64_t due = keyAt + int64_t(AnswerSaver::textPauseMs) * 1'000'000;
        const int64_t doneAt = saved.wait();
        if (doneAt == 0) {
            std::fprintf(stderr,
                         "answer_round_trip: \"Saved\" did not show after a written answer (%s; %s; %d)\n",
                         qPrintable(field->text()), qPrintable(status->text()), int(relay.since(0).size()));
            return 1;
        }
        // The exchanges are looked up from the key on, so that a save sent slightly before the
        // computed due time still counts. The next line then replaces the duration, to leave the
        // pause out: "Saved" painted 915 ms after the key, with a 900 ms pause, becomes 15 ms.
        written.push_back(measured(relay, keyAt, doneAt));
        written.back().ms = double(doneAt - due) / 1e6;
        // Lets late repaints of this "Saved" pass; one of them could otherwise end the next run's
        // wait at once.
        run(300);
    }

    // A choice: the next question, then a click on one of its two choices in turn.
    if (auto* next = visible<QAbstractButton>(page, u"next"_s))
        next->click();
    run(500);
    std::vector<Trip> chosen;
    for (int k = 0; k < runs; ++k) {
        // Gives option-1, option-2, option-1 and so on, so that each click picks the other choice
        // than the one before.
        auto* option = visible<QAbstractButton>(page, u"option-"_s + QString::number(1 + k % 2));
        // Looked up afresh in each run instead of relying on the label found for the written
        // answer.
        status = page->findChild<QLabel*>(u"save-status"_s);
        if (!option || !status) {
            std::fprintf(stderr, "answer_round_trip: no choice to click\n");
            return 1;
        }
        SavedFrame saved(&window, status);
        const QPoint at = option->rect().center();
        QTest::mousePress(option, Qt::LeftButton, Qt::NoModifier, at);
        // Taken before the release is sent, unlike the key's time: what the page does on the click
        // is part of the trip. The press stays outside it.
        const int64_t releasedAt = monotonicNs();
        QTest::mouseRelease(option, Qt::LeftButton, Qt::NoModifier, at);
        const int64_t doneAt = saved.wait();
        if (doneAt == 0) {
            std::fprintf(stderr, "answer_round_trip: \"Saved\" did not show after a choice\n");
            return 1;
        }
        chosen.push_back(measured(relay, releasedAt, doneAt));
        run(300);
    }

    const Trip text = medianTrip(written), choice = medianTrip(chosen);
    std::printf("a written answer, the pause's end to \"Saved\" painted: %.1f ms, the service %.1f ms, "
                "overhead %.1f ms (median of %d)\n",
                text.ms, text.serviceMs, text.overhead(), runs);
    std::printf(
        "a choice clicked, the release to \"Saved\" painted: %.1f ms, the service %.1f ms, overhead %.1f "
        "ms (median of %d)\n",
        choice.ms, choice.serviceMs, choice.overhead(), runs);
    const bool textMet = text.overhead() <= kBudgetMs, choiceMet = choice.overhead() <= kBudgetMs;
    std::printf(
        "budget a written answer's round trip, from the end of its 900 ms pause to \"Saved\" painted, at "
        "most the service + %.0f ms: +%.1f ms: %s\n",
        kBudgetMs, text.overhead(), textMet ? "met" : "missed");
    std::printf(
        "budget a choice's round trip, from the click's release to \"Saved\" painted, at most the service "
        "+ %.0f ms: +%.1f ms: %s\n",
        kBudgetMs, choice.overhead(), choiceMet ? "met" : "missed");
    // A missed budget gives the same exit code 1 as a run that could not be measured; the printed
    // lines tell them apart.
    return textMet && choiceMet ? 0 : 1;
}
