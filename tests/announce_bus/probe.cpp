// The program's own announcing widgets in a window of their own, each made to
// say its piece when a line naming it arrives on standard input; "done NAME"
// goes to standard output once it has. listen.py hears them on the desktop's
// accessibility bus.

#include "learning/exam_parts.h"
#include "learning/take_exam.h"
#include "ui/announce.h"
#include "ui/dialogs.h"
#include "ui/form_errors.h"
#include "ui/loader.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QMap>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The fetch of the loader on show, ended by the "loaded" line.
class ProbeFetch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Suspends until `ended` is emitted, then hands the loader its text. The signal carries no
    // value, so the result is fixed here.
    static QCoro::Task<QString> from(ProbeFetch* fetch) {
        co_await qCoro(fetch, &ProbeFetch::ended);
        co_return u"Your work"_s;
    }
signals:
    void ended();
};

namespace {

void _say(const QString& line) {
    // Standard output to a pipe is buffered in blocks, so without the flush the listener would
    // wait for an answer that is still held here.
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(u"orlavi-announce-probe"_s);
    Brand::apply(app);

    QWidget window;
    window.setWindowTitle(u"Announcements"_s);
    auto* column = new QVBoxLayout(&window);
    auto* errors = new FormErrors(FormErrors::Look::banner);
    column->addWidget(errors);
    auto* banner = new ExamParts::Banner(u"time-banner"_s);
    column->addWidget(banner);
    // The test page's save status line, marked as the page marks it.
    auto* status = new QLabel(u"Saved"_s);
    status->setObjectName(u"save-status"_s);
    Announce::mark(status, Announce::Kind::status);
    column->addWidget(status);
    auto* unmarked = new QLabel(u"A line nobody marked."_s);
    // Hidden before the window is shown, so that the "unmarked" step can make it appear later.
    unmarked->hide();
    column->addWidget(unmarked);
    auto* clock = new ExamClock;
    // Starts above the two values the "clock" step sets, 120 and 119.
    clock->setSecondsLeft(150);
    column->addWidget(clock);
    auto* fetch = new ProbeFetch(&window);
    // The loader gets the pending fetch from the first function and builds its content from the
    // text with the second; the "loaded" step lets the fetch finish.
    auto* loader = new Loader([fetch] { return ProbeFetch::from(fetch); },
                              [](const QString& text) { return new QLabel(text); });
    column->addWidget(loader);
    column->addStretch(1);
    window.resize(640, 480);
    window.show();

    // The steps capture main's locals by reference. That holds because they run only inside
    // app.exec(), while those locals still exist.
    const QMap<QString, std::function<void()>> steps{
        {u"notice"_s, [&] { toast(&window, u"Handed in. Well done."_s); }},
        {u"form"_s, [&] { errors->setMessage(u"Wrong email or password."_s); }},
        {u"form-changed"_s, [&] { errors->setMessage(u"Enter the code from your email."_s); }},
        {u"time-5"_s,
         [&] {
             banner->say(u"5 minutes left. When the time is up, your answers are handed in by themselves."_s,
                         Tone::warn);
         }},
        {u"time-1"_s,
         [&] {
             banner->say(u"1 minute left. When the time is up, your answers are handed in by themselves."_s,
                         Tone::warn);
         }},
        {u"not-saved"_s, [&] { Announce::setText(status, u"Not saved"_s); }},
        {u"saving"_s, [&] { status->setText(u"Saving..."_s); }}, // as the page does: quietly
        {u"unmarked"_s, [&] { unmarked->show(); }},
        {u"clock"_s,
         [&] {
             // Two settings in a row, two minutes exactly and one second less, so the clock passes
             // through both values within one step.
             clock->setSecondsLeft(120);
             clock->setSecondsLeft(119);
         }},
        {u"loaded"_s, [&] { emit fetch->ended(); }},
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        // One byte is held back for the terminating zero: at most 255 bytes are read, so
        // buffer[read] stays inside the array.
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        // 0 is the end of input and a negative result an error; both end the program, so it does
        // not outlive its listener.
        if (read <= 0) {
            app.quit(); // the listener went
            return;
        }
        buffer[read] = 0;
        // One read may bring several lines: "form\ntime-5\n" runs both steps in that order, each
        // answered by its own "done" line. An unknown name is reported and the rest still run.
        for (const QString& step : QString::fromUtf8(buffer).split(u'\n', Qt::SkipEmptyParts)) {
            const auto found = steps.constFind(step.trimmed());
            if (found == steps.cend()) {
                _say(u"unknown "_s + step);
                continue;
            }
            (*found)();
            _say(u"done "_s + step.trimmed());
        }
    });
    // Queued rather than said at once, so "ready" goes out only when the event loop is running and
    // input can be served.
    QTimer::singleShot(0, &app, [] { _say(u"ready"_s); });
    return app.exec();
}

#include "probe.moc"
