// Huge lists: every page that lists what can grow, fed 100,000 rows by a
// scripted service on loopback. For each:
//
// - from the moment the answer's bytes are all in (the network manager's
//   finished signal) to the end of the first frame that shows the page built
//   from it (the median of several rounds);
// - the memory the page holds (resident, after the frame and a settled event
//   loop) above the same page shown from an answer without rows, the service's
//   big answer already made (its bytes are the service's, not the page's);
// - what is left of it once the page is gone: the heap in use (what the
//   program still holds) and the resident memory (what the system still
//   counts; the scripted service runs in the same process).
//
//   big_lists [rounds, default 3] [rows, default 100000] [one case: alerts | assignments | tests | review |
//             child-work | child-fees | calendar | school | to-mark | drafts]
//
// BIG_LISTS_STEPS=1 says how long the first frame itself took; BIG_LISTS_HEAP=1
// how much of the heap is in use and how much lies free at each measure.

#include "api/api.h"
#include "dashboards/school_dash.h"
#include "dashboards/teaching.h"
#include "family/child_page.h"
#include "learning/assignments.h"
#include "learning/calendar.h"
#include "learning/exam_review.h"
#include "learning/exams.h"
#include "learning/notifications.h"
#include "platform/config.h"
#include "session/session.h"
#include "support/clock.h"
#include "support/fake_platform.h"
#include "support/scripted_server.h"
#include "ui/loader.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double kShowMs = 1000;
constexpr double kAboveMiB = 100;
constexpr double kLeftMiB = 5;
const QSize kWindow(1280, 820);

QElapsedTimer monotonic;

double nowMs() {
    return double(monotonic.nsecsElapsed()) / 1e6;
}

// What the heap has given out and not had back.
double heapInUseMiB() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double residentMiB() {
    if (qEnvironmentVariableIsSet("BIG_LISTS_HEAP"))
        std::fprintf(stderr, "live heap %.1f MiB, free in heap %.1f MiB\n", mallinfo2().uordblks / 1048576.0,
                     mallinfo2().fordblks / 1048576.0);
    QFile file(u"/proc/self/statm"_s);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

QString loadAverage() {
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 0) : u"?"_s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the event loop for a while: the program gives freed memory back half a
// second after a page is shown or has gone.
void settle() {
    for (int n = 0; n < 5; ++n) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QEventLoop loop;
    QTimer::singleShot(800, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes when the answer to a path is all in, then the end of the first frame
// of the page's window after its Loader has shown what it built.
class FrameWatch : public QObject {
    Q_OBJECT
public:
    FrameWatch() { qApp->installEventFilter(this); }
    ~FrameWatch() override { qApp->removeEventFilter(this); }

    void arm(QNetworkAccessManager* network, const QString& path) {
        answerAt_ = paintedAt_ = -1;
        page_ = nullptr;
        connection_ =
            connect(network, &QNetworkAccessManager::finished, this, [=, this](QNetworkReply* reply) {
                if (answerAt_ < 0 && reply->url().path() == path)
                    answerAt_ = nowMs();
            });
    }
    void watch(QWidget* page, int rows = 0) {
        page_ = page;
        rows_ = rows;
    }
    // The milliseconds from the answer to the frame; negative when none came within 60 s.
    double wait() {
        if (paintedAt_ < 0) {
            QEventLoop loop;
            connect(this, &FrameWatch::framed, &loop, &QEventLoop::quit);
            QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        disconnect(connection_);
        return paintedAt_ < 0 ? -1 : paintedAt_ - answerAt_;
    }

signals:
    void framed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || inFrame_ || !page_ || watched != page_->window())
            return false;
        inFrame_ = true;
        const double frameStart = nowMs();
        QCoreApplication::sendEvent(watched, event);
        inFrame_ = false;
        if (answerAt_ >= 0 && paintedAt_ < 0 && _built()) {
            paintedAt_ = nowMs();
            if (qEnvironmentVariableIsSet("BIG_LISTS_STEPS"))
                std::fprintf(stderr, "frame %.0f ms after the answer, of which the frame %.0f ms\n",
                             paintedAt_ - answerAt_, paintedAt_ - frameStart);
            emit framed();
        }
        return true;
    }

private:
    // What the page built from the answer is on show: its Loader's content,
    // or (a page loading by itself) a list with rows.
    bool _built() const {
        if (auto* loader = page_->findChild<Loader*>())
            return loader->state() == Loader::State::ready;
        if (rows_ == 0)
            return true;
        for (auto* view : page_->findChildren<QListView*>())
            if (view->isVisible() && view->model() && view->model()->rowCount() > 0)
                return true;
        return false;
    }

    QMetaObject::Connection connection_;
    QWidget* page_ = nullptr;
    int rows_ = 0;
    double answerAt_ = -1;
    double paintedAt_ = -1;
    bool inFrame_ = false;
};

struct Case {
    QString key;  // "assignments"
    QString name; // "100,000 assignments"
    QString path; // what the page asks for, "/api/v1" included
    std::function<QByteArray(int rows)> answer;
    std::function<QWidget*(Session*)> make;
};

struct Parts {
    ScriptedServer server;
    Session session{new Api(new QNetworkAccessManager, server.url(), std::chrono::seconds(60))};
};

// The page from its request to its first frame with what it built; the
// milliseconds from the answer to that frame, and the page, shown.
double showPage(Parts& parts, const Case& c, const QByteArray& answer, int rows, FrameWatch& watch,
                QWidget*& page) {
    parts.server.on("GET", c.path, 200, answer);
    watch.arm(parts.session.api().client(), c.path);
    page = c.make(&parts.session);
    watch.watch(page, rows);
    page->resize(kWindow);
    page->show();
    const double shown = watch.wait();
    watch.watch(nullptr);
    settle();
    return shown;
}

// --- answers of the right size ---

QByteArray n(qint64 v) {
    return QByteArray::number(v);
}

QByteArray iso(int minutes) {
    return QDateTime(QDate(2025, 3, 4), QTime(12, 0))
        .addSecs(qint64(minutes) * 60)
        .toString(Qt::ISODate)
        .toUtf8();
}

// {"data": [each(0) ... each(count - 1)]}, with `tail` after the list inside the top object.
QByteArray list(int count, const std::function<QByteArray(int)>& each, const QByteArray& tail = {}) {
    QByteArray out = "{\"data\":[";
    out.reserve(count * 260 + 64);
    for (int k = 0; k < count; ++k) {
        if (k)
            out += ',';
        out += each(k);
    }
    return out + "]" + tail + "}";
}

QByteArray alerts(int count) {
    return list(
        count,
        [](int k) {
            return "{\"id\":" + n(k + 1) + ",\"title\":\"New mark in Mathematics, test " + n(k) +
                   "\",\"body\":\"Your answers to the fractions quiz were marked: 14 of "
                   "20.\",\"created_at\":\"" +
                   iso(-k) + "\",\"read\":" + (k % 3 ? "false" : "true") + ",\"link\":null}";
        },
        ",\"meta\":{\"next_before\":null}");
}

QByteArray assignments(int count) {
    static const char* states[][2] = {
        {"due", "Due"}, {"missing", "Overdue"}, {"submitted", "Handed in"}, {"graded", "Marked"}};
    return list(count, [](int k) {
        const auto& state = states[k % 4];
        return "{\"id\":" + n(k + 1) + ",\"title\":\"Fractions and decimals, exercise " + n(k) +
               "\",\"class\":\"JSS 2A\",\"subject\":\"Mathematics\",\"due_at\":\"" + iso(k) +
               "\",\"score\":" + (k % 4 == 3 ? QByteArray("\"14/20\"") : QByteArray("null")) +
               ",\"state\":\"" + state[0] + "\",\"state_label\":\"" + state[1] + "\"}";
    });
}

QByteArray exams(int count) {
    return list(count, [](int k) {
        return "{\"id\":" + n(k + 1) + ",\"title\":\"Weekly quiz " + n(k) + "\",\"kind\":\"" +
               (k % 5 ? "test" : "exam") +
               "\",\"class\":\"JSS 2A\",\"subject\":\"Mathematics\",\"duration_minutes\":30,\"opens_at\":\"" +
               iso(k - 600) + "\",\"closes_at\":\"" + iso(k % 2 ? k + 600 : -k - 600) +
               "\",\"window_open\":" + (k % 2 ? "true" : "false") +
               ",\"in_progress\":false,\"attempts_used\":0,\"max_attempts\":1,\"pass_mark\":50,"
               "\"free_navigation\":true,\"instructions\":\"\",\"result\":null}";
    });
}

QByteArray child(int work, int fees) {
    QByteArray out = "{\"data\":{\"name\":\"Kemi Adeyemi\",\"level\":\"JSS 2\",\"class_year\":\"2024/25\","
                     "\"schools\":[{\"class\":\"JSS 2A\",\"school\":\"North High\"}],\"missed_classes\":[],"
                     "\"live\":[],\"work\":[";
    for (int k = 0; k < work; ++k) {
        if (k)
            out += ',';
        out +=
            "{\"id\":" + n(k + 1) + ",\"title\":\"Reading log, week " + n(k) +
            "\",\"class\":\"JSS 2A\",\"school\":\"North High\",\"school_slug\":\"north-high\",\"due_at\":\"" +
            iso(k - 50000) + "\",\"score\":" + (k % 3 ? QByteArray("null") : QByteArray("\"9/10\"")) +
            ",\"handed_in\":" + (k % 2 ? "true" : "false") + ",\"late\":false}";
    }
    out += "],\"fees\":[";
    for (int k = 0; k < fees; ++k) {
        if (k)
            out += ',';
        out += "{\"id\":" + n(k + 1) + ",\"number\":\"INV-" + n(100000 + k) +
               "\",\"term\":\"First term\",\"school\":\"North High\",\"due_on\":\"2025-04-01\","
               "\"total\":{\"text\":\"NGN 45,000.00\"},\"balance\":{\"text\":\"NGN 5,000.00\"},"
               "\"status\":\"part_paid\",\"status_label\":\"Part paid\"}";
    }
    return out + "]}}";
}

QByteArray calendar(int count) {
    static const char* cats[] = {"live", "exam", "assignment", "holiday", "term", "event"};
    return list(
        count,
        [](int k) {
            return "{\"date\":\"2025-03-" + QByteArray::number(1 + k % 31).rightJustified(2, '0') +
                   "\",\"cat\":\"" + cats[k % 6] + "\",\"title\":\"Fractions and decimals, part " + n(k) +
                   "\",\"label\":\"Live class\",\"class\":\"JSS 2A\"" +
                   (k % 2 ? QByteArray(",\"time\":\"09:00\",\"endTime\":\"10:00\"") : QByteArray()) +
                   (k % 3 ? QByteArray()
                          : QByteArray(",\"desc\":\"Bring your exercise books. The room is B12.\"")) +
                   "}";
        },
        ",\"meta\":{\"timezone\":\"Africa/Lagos\"}");
}

QByteArray review(int count) {
    QByteArray out = "{\"data\":{\"score\":\"" + n(count) + "\",\"max_score\":\"" + n(2 * count) +
                     "\",\"percent\":\"50\",\"questions\":[";
    for (int k = 0; k < count; ++k) {
        if (k)
            out += ',';
        out += "{\"prompt\":\"What is " + n(k) + " + 1?\",\"marks\":\"2\",\"marks_awarded\":\"" +
               (k % 2 ? "2" : "0") + "\",\"correct\":" + (k % 2 ? "true" : "false") +
               ",\"your_answer\":[1],\"options\":[{\"id\":1,\"label\":\"" + n(k + 1) +
               "\",\"correct\":" + (k % 2 ? "true" : "false") + "},{\"id\":2,\"label\":\"" + n(k + 2) +
               "\",\"correct\":" + (k % 2 ? "false" : "true") +
               "}],\"accepted_answers\":[],\"feedback\":\"\",\"explanation\":\"Add one to the number.\"}";
    }
    return out + "]}}";
}

QByteArray teaching(int toMark, int drafts) {
    QByteArray out = "{\"data\":{\"schools\":[{\"name\":\"North High\"}],\"kpis\":[],\"to_mark\":[";
    for (int k = 0; k < toMark; ++k) {
        if (k)
            out += ',';
        out += "{\"id\":" + n(k + 1) + ",\"school_slug\":\"north-high\",\"title\":\"Essay " + n(k) +
               "\",\"class\":\"JSS 2A\",\"submitted\":20,\"students\":31,\"waiting\":" + n(1 + k % 9) + "}";
    }
    out += "],\"classes\":[],\"live\":[],\"ai\":{\"available\":true,\"recent\":[";
    for (int k = 0; k < drafts; ++k) {
        if (k)
            out += ',';
        out += "{\"id\":" + n(k + 1) + ",\"title\":\"Lesson plan " + n(k) +
               "\",\"kind\":\"lesson_plan\",\"created_at\":\"" + iso(-k) +
               "\",\"reviewed\":" + (k % 2 ? "true" : "false") + "}";
    }
    return out + "]}}}";
}

QByteArray schoolRecent(int count) {
    QByteArray out = "{\"data\":{\"school\":{\"name\":\"North High\",\"status\":\"approved\"},\"kpis\":[],"
                     "\"activity\":{\"submissions\":[],\"tests\":[],\"live\":[]},\"classes\":[],\"live\":[],"
                     "\"recent\":[";
    for (int k = 0; k < count; ++k) {
        if (k)
            out += ',';
        out += "{\"label\":\"Invoice " + n(k) + " paid\",\"actor\":\"Ngozi Bello\",\"created_at\":\"" +
               iso(-k) + "\"}";
    }
    return out + "]}}";
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100'000;
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    monotonic.start();

    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
    FakePlatform platform;
    Config::set({u"https://learn.example.org"_s, u"help@example.org"_s});
    Parts parts;
    FrameWatch watch;
    const QString slug = u"north-high"_s;
    const QString school = u"/api/v1/schools/north-high"_s;
    const QString count = QLocale(QLocale::English).toString(rows);

    const std::vector<Case> cases{
        {u"alerts"_s, count + u" alerts"_s, u"/api/v1/notifications"_s, alerts,
         [](Session* s) -> QWidget* { return new NotificationsPage(s); }},
        {u"assignments"_s, count + u" assignments"_s, school + u"/assignments"_s, assignments,
         [slug](Session* s) -> QWidget* { return new AssignmentsPage(s, slug); }},
        {u"tests"_s, count + u" tests"_s, school + u"/exams"_s, exams,
         [slug](Session* s) -> QWidget* { return new ExamsPage(s, slug); }},
        {u"review"_s, count + u" marked answers"_s, school + u"/exams/5/attempts/9/review"_s, review,
         [slug](Session* s) -> QWidget* { return new Exams::ReviewPage(s, slug, 5, 9); }},
        {u"child-work"_s, u"a child's work, "_s + count + u" rows"_s, u"/api/v1/children/7"_s,
         [](int n) { return child(n, 0); }, [](Session* s) -> QWidget* { return new ChildPage(s, 7); }},
        {u"child-fees"_s, u"a child's fees, "_s + count + u" invoices"_s, u"/api/v1/children/7"_s,
         [](int n) { return child(0, n); }, [](Session* s) -> QWidget* { return new ChildPage(s, 7); }},
        {u"calendar"_s, u"a calendar month with "_s + count + u" entries"_s, school + u"/calendar"_s,
         calendar, [slug](Session* s) -> QWidget* { return new CalendarPage(s, slug); }},
        {u"school"_s, u"the school dashboard, "_s + count + u" recent entries"_s, school + u"/dashboard"_s,
         schoolRecent, [slug](Session* s) -> QWidget* { return new SchoolDashboardPage(s, slug); }},
        {u"to-mark"_s, u"the teaching dashboard, "_s + count + u" to mark"_s, u"/api/v1/teaching"_s,
         [](int n) { return teaching(n, 0); }, [](Session* s) -> QWidget* { return new TeachingPage(s); }},
        {u"drafts"_s, u"the teaching dashboard, "_s + count + u" drafts"_s, u"/api/v1/teaching"_s,
         [](int n) { return teaching(0, n); }, [](Session* s) -> QWidget* { return new TeachingPage(s); }},
    };

    std::printf("machine load at the start: %s on %d cores\n", qPrintable(loadAverage()),
                QThread::idealThreadCount());
    bool met = true;
    for (const Case& c : cases) {
        if (!only.isEmpty() && c.key != only)
            continue;
        std::vector<double> shown, above, left, heapLeft;
        for (int round = 0; round < rounds; ++round) {
            QWidget* page = nullptr;
            // The service's answer is made first: its bytes belong to the service
            // (in this process only for the benchmark), so they are in the
            // baseline, not in what the page adds.
            QByteArray answer = c.answer(rows);
            // The same page without rows: what the rows add is measured above it.
            if (showPage(parts, c, c.answer(0), 0, watch, page) < 0) {
                std::fprintf(stderr, "big_lists: %s: the page without rows did not show\n",
                             qPrintable(c.name));
                return 1;
            }
            const double empty = residentMiB();
            const double emptyHeap = heapInUseMiB();
            delete page;
            settle();
            const double ms = showPage(parts, c, answer, rows, watch, page);
            if (ms < 0) {
                std::fprintf(stderr, "big_lists: %s: no frame with the rows within 60 s\n",
                             qPrintable(c.name));
                return 1;
            }
            const double full = residentMiB();
            delete page;
            settle();
            // The service lets its answer go; the benchmark's own copy stays until
            // measured, as it was in the baseline.
            parts.server.on("GET", c.path, 200, QByteArray("{\"data\":[]}"));
            settle();
            const double after = residentMiB();
            shown.push_back(ms);
            above.push_back(full - empty);
            left.push_back(after - empty);
            heapLeft.push_back(heapInUseMiB() - emptyHeap);
            answer = QByteArray(); // measured like the baseline, with it; now it goes
        }
        const QByteArray nameBytes = c.name.toUtf8();
        const char* name = nameBytes.constData();
        const double ms = median(shown), mib = median(above), rest = median(left), heap = median(heapLeft);
        std::printf(
            "%s: answer to shown %.0f ms; memory above the page without rows %.1f MiB; after leaving, "
            "heap in use %.1f MiB and resident %.1f MiB above it (median of %d)\n",
            name, ms, mib, heap, rest, rounds);
        std::printf("budget %s, shown within %.0f ms: %.0f ms: %s\n", name, kShowMs, ms,
                    ms <= kShowMs ? "met" : "missed");
        std::printf("budget %s, memory above the page without rows at most %.0f MiB: %.1f MiB: %s\n", name,
                    kAboveMiB, mib, mib <= kAboveMiB ? "met" : "missed");
        std::printf(
            "budget %s, heap in use after leaving at most %.0f MiB above the page without rows: %.1f MiB: "
            "%s\n",
            name, kLeftMiB, heap, heap <= kLeftMiB ? "met" : "missed");
        std::fflush(stdout);
        met = met && ms <= kShowMs && mib <= kAboveMiB && heap <= kLeftMiB;
    }
    std::printf("machine load at the end: %s\n", qPrintable(loadAverage()));
    return met ? 0 : 1;
}

#include "big_lists.moc"
