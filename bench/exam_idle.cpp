// The test-taking page counting down with nothing typed: the processor time of
// the whole program over a stretch of wall-clock time, as a share of one core,
// against an idle minimal window measured the same way in the same run. The
// page runs in its page stack with the clock in the title bar, the first
// question (a written answer) on show, as the learner leaves it.
//
//   exam_idle [seconds of each measure, default 60]

#include "api/api.h"
#include "learning/take_exam.h"
#include "platform/config.h"
#include "session/session.h"
#include "support/fake_platform.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// A share of one core, compared strictly: exactly 1.0 is a miss.
constexpr double kBudgetPercent = 1.0;
// Both windows get this size, so that the two measurements differ in content and not in area.
const QSize kWindow(1280, 820);

// User and system time of all the threads in this process, in seconds: 1 s and 250000 µs count as
// 1.25.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Waits inside an event loop, so timers, painting and network replies go on as in normal use; a
// plain sleep would stop the countdown being measured.
void run(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the frames painted while it lives.
class FrameCounter : public QObject {
public:
    // A filter on the application sees the events of all objects in its thread, so the counter
    // needs no window passed to it, but the application must exist first.
    FrameCounter() { qApp->installEventFilter(this); }
    ~FrameCounter() override { qApp->removeEventFilter(this); }
    int frames = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only top-level windows are counted, so child widgets do not add to the number. Returning
        // false lets the event go on to its receiver, and the painting still happens.
        if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            ++frames;
        return false;
    }
};

struct Idle {
    double percent;
    int frames;
};

Idle measure(int seconds) {
    // The counter and both clocks start only after this wait, so the first layout and painting
    // stay out of the result.
    run(2000); // whatever showing the window set off has settled
    FrameCounter counter;
    QElapsedTimer wall;
    wall.start();
    const double before = cpuSeconds();
    run(seconds * 1000);
    const double used = cpuSeconds() - before;
    // Divides by the time that really passed, not by the seconds asked for. 0.3 s of processor
    // time over 60 s gives 0.5 percent; several busy threads could take it above 100.
    return {100.0 * used / (double(wall.nsecsElapsed()) / 1e9), counter.frames};
}

Json question(int id, const char* type) {
    Json q = {{"id", id},
              {"type", type},
              {"prompt", "Explain, in a few sentences, why 3/4 is larger than 2/3."},
              {"marks", 2}};
    // Only a "single" question carries options to choose from; other types are sent without the
    // key.
    if (std::string(type) == "single")
        q["options"] = Json::array({{{"id", 1}, {"label", "Yes"}}, {{"id", 2}, {"label", "No"}}});
    return q;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);
    // At least 2 seconds, also for an argument that is not a number, which atoi reads as 0. This
    // gives the clock's text time to change, which is checked after the measurement.
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;

    // The baseline: a minimal window with one label.
    Idle minimal{};
    {
        // The inner block destroys this window before the test page is built, so its cost does not
        // enter the second measurement.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(u"Hello"_s));
        window.resize(kWindow);
        window.show();
        minimal = measure(seconds);
    }

    FakePlatform platform;
    Config::set({u"https://learn.example.org"_s, u"help@example.org"_s});
    ScriptedServer server;
    Session session(new Api(new QNetworkAccessManager, server.url(), std::chrono::seconds(60)));
    Json questions = Json::array();
    // Odd numbers are written answers and even ones single choice, so question 1 is the written
    // one that stays on show.
    for (int n = 1; n <= 20; ++n)
        questions.push_back(question(n, n % 2 ? "text" : "single"));
    const QString base = u"/api/v1/schools/north-high/exams/5"_s;
    // The hour left is far longer than the default measurement, so the test does not run out of
    // time during it.
    server.on("POST", base + u"/start"_s, 200,
              dataAnswer(Json{{"questions", questions}, {"seconds_left", 3600}, {"free_navigation", true}}));
    server.on("POST", base + u"/answer"_s, 200, dataAnswer(Json{{"seconds_left", 3600}}));

    Idle exam{};
    {
        QWidget window;
        window.resize(kWindow);
        auto* stack = new PageStack(&window);
        stack->resize(kWindow);
        stack->setRoot(new QLabel(u"Tests"_s));
        window.show();
        // The pointer turns null if the page is deleted, which is why the code below tests it
        // before use.
        QPointer<TakeExamPage> page = new TakeExamPage(
            &session, u"north-high"_s, Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
        stack->push(page, u"Test"_s);
        QElapsedTimer waited;
        waited.start();
        // The questions appear only after the start request is answered. Each 20 ms round lets
        // events through, and the wait gives up after 30 seconds.
        while (!(page && page->findChild<QWidget*>(u"exam-questions"_s)) && waited.elapsed() < 30'000)
            run(20);
        if (!page || !page->clockWidget()) {
            std::fprintf(stderr, "exam_idle: the test did not start\n");
            return 1;
        }
        const QString startText = page->clockWidget()->text();
        exam = measure(seconds);
        // A page whose clock stood still would use little processor time and seem to meet the
        // budget, so an unchanged text ends the run as a failure.
        if (page->clockWidget()->text() == startText) {
            std::fprintf(stderr, "exam_idle: the clock did not count down\n");
            return 1;
        }
        std::printf("the clock went from %s to %s\n", qPrintable(startText),
                    qPrintable(page->clockWidget()->text()));
    }

    std::printf(
        "over %d s: minimal window %.3f %% of one core (%d frames), test page counting down %.3f %% (%d "
        "frames)\n",
        seconds, minimal.percent, minimal.frames, exam.percent, exam.frames);
    // Only the test page is held to the budget; the minimal window's figure is printed for
    // comparison. The verdict also sets the exit status.
    const bool met = exam.percent < kBudgetPercent;
    std::printf(
        "budget the test page counting down for %d s with nothing typed, under %.0f %% of one core: %.2f %%: "
        "%s\n",
        seconds, kBudgetPercent, exam.percent, met ? "met" : "missed");
    return met ? 0 : 1;
}
