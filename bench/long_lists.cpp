// Long lists: the app's real pages fed answers of the sizes the service can give
// (5,000 alerts, 1,000 accounts, a search of 3,000 activity entries, a calendar
// month of 500 entries) by a scripted service on loopback. For each:
//
// - from the moment the answer's bytes are all in (the network manager's
//   finished signal) to the end of the first frame that paints the list with
//   rows, against a bare QListView with the default delegate over the same rows,
//   fed by a bare GET of the same answer decoded with Qt's own JSON, in the same
//   run (the median of several rounds each, and the ratio);
// - scrolling the page from top to bottom a page at a time, every step painted
//   and flushed before the next: the worst frame and the 99th percentile, in
//   wall-clock time and in the UI thread's processor time.
//
//   long_lists [rounds, default 5] [one case: alerts | accounts | activity | calendar]

#include "api/api.h"
#include "console/admin_accounts.h"
#include "console/admin_activity.h"
#include "learning/calendar.h"
#include "learning/notifications.h"
#include "platform/config.h"
#include "session/session.h"
#include "support/clock.h"
#include "support/fake_platform.h"
#include "support/scripted_server.h"
#include "ui/dialogs.h"
#include "ui/refresh_area.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStringListModel>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <time.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double kLoadRatio = 1.5;
constexpr double kFrameMs = 16.0;
const QSize kWindow(1280, 820);

QElapsedTimer monotonic;

double nowMs() {
    return double(monotonic.nsecsElapsed()) / 1e6;
}

// Processor time of this thread: what a frame costs the app, whatever else the
// machine is running meanwhile.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The machine's load (runnable tasks, one-minute average): on a shared machine
// it explains wall-clock frames far above their processor time.
QString loadAverage() {
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 0) : u"?"_s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double share) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(share * double(v.size())))];
}

// Watches every frame of the program. Armed on a network manager, it notes when
// the answer to a path is all in, then the end of the first frame after it in
// which a list view's viewport with rows was painted.
class FrameWatch : public QObject {
    Q_OBJECT
public:
    FrameWatch() { qApp->installEventFilter(this); }
    ~FrameWatch() override { qApp->removeEventFilter(this); }

    void arm(QNetworkAccessManager* network, const QString& path, const QString& queryPart = {}) {
        answerAt_ = paintedAt_ = -1;
        connection_ =
            connect(network, &QNetworkAccessManager::finished, this, [=, this](QNetworkReply* reply) {
                if (answerAt_ >= 0 || reply->url().path() != path ||
                    !reply->url().query().contains(queryPart))
                    return;
                answerAt_ = nowMs();
                listPainted_ = false;
            });
    }
    // Waits (the event loop running) for the frame; the milliseconds from the
    // answer to its end, or a negative figure when none came within 30 s.
    double wait() {
        if (paintedAt_ < 0) {
            QEventLoop loop;
            connect(this, &FrameWatch::framed, &loop, &QEventLoop::quit);
            QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        disconnect(connection_);
        return paintedAt_ < 0 ? -1 : paintedAt_ - answerAt_;
    }

    int frames() const { return frames_; }

signals:
    void framed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && answerAt_ >= 0) {
            auto* widget = static_cast<QWidget*>(watched);
            auto* view = qobject_cast<QListView*>(widget->parentWidget());
            if (view && view->viewport() == widget && view->model() && view->model()->rowCount() > 0)
                listPainted_ = true;
        } else if (event->type() == QEvent::UpdateRequest && !inFrame_ && watched->isWidgetType() &&
                   static_cast<QWidget*>(watched)->isWindow()) {
            // The whole frame (painting and flushing) runs here, to time its end.
            inFrame_ = true;
            QCoreApplication::sendEvent(watched, event);
            inFrame_ = false;
            ++frames_;
            if (answerAt_ >= 0 && paintedAt_ < 0 && listPainted_) {
                paintedAt_ = nowMs();
                emit framed();
            }
            return true;
        }
        return false;
    }

private:
    QMetaObject::Connection connection_;
    double answerAt_ = -1;
    double paintedAt_ = -1;
    bool listPainted_ = false;
    bool inFrame_ = false;
    int frames_ = 0;
};

void settle() {
    for (int n = 0; n < 3; ++n) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

struct Frames {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Steps the bar from top to bottom, each step painted and flushed before the
// next; the time of each frame.
Frames scrollThrough(QScrollBar* bar, int step) {
    Frames frames;
    bar->setValue(bar->minimum());
    settle();
    for (int value = bar->minimum() + step;; value += step) {
        value = std::min(value, bar->maximum());
        const double start = nowMs();
        const double startCpu = threadMs();
        bar->setValue(value);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        frames.wall.push_back(nowMs() - start);
        frames.cpu.push_back(threadMs() - startCpu);
        QCoreApplication::processEvents(); // what the display said meanwhile, outside the frame
        if (value >= bar->maximum())
            break;
    }
    return frames;
}

struct Scroll {
    double worst = 0; // wall-clock
    double p99 = 0;
    double worstCpu = 0; // this thread's processor time
    double p99Cpu = 0;
    size_t frames = 0;
    int height = 0;
};

// Page-sized steps: every frame paints the whole visible part afresh, the
// heaviest kind of scrolling frame.
Scroll scrollFigures(QScrollBar* bar) {
    const Frames all = scrollThrough(bar, std::max(1, bar->pageStep()));
    if (qEnvironmentVariableIsSet("LONG_LISTS_FRAMES"))
        for (size_t n = 0; n < all.wall.size(); ++n)
            std::fprintf(stderr, "frame %zu: %.2f ms, processor %.2f ms\n", n, all.wall[n], all.cpu[n]);
    return {*std::max_element(all.wall.begin(), all.wall.end()),
            percentile(all.wall, 0.99),
            *std::max_element(all.cpu.begin(), all.cpu.end()),
            percentile(all.cpu, 0.99),
            all.wall.size(),
            bar->maximum() + bar->pageStep()};
}

// One long list: the page, its answer and how the baseline reads a row's text.
struct Case {
    QString key;       // "alerts"
    QString name;      // "5,000 alerts"
    QString path;      // what the page asks for, "/api/v1" included
    QByteArray answer; // {"data": [...], ...}
    QString titleKey;  // the baseline shows this field of each row
    std::function<QWidget*(Session*)> make;
    // Searches (after a first load) when given: the text typed into the page's search field.
    QString search;
};

struct Parts {
    ScriptedServer server;
    Session session{new Api(new QNetworkAccessManager, server.url(), std::chrono::seconds(60))};
};

// The page from its request to the painted list; the milliseconds from the
// answer's bytes to the frame, and the page (shown) for scrolling.
double loadPage(Parts& parts, const Case& c, FrameWatch& watch, QWidget*& page) {
    parts.server.on("GET", c.path, 200, c.answer);
    QNetworkAccessManager* network = parts.session.api().client();
    watch.arm(network, c.path);
    page = c.make(&parts.session);
    page->resize(kWindow);
    page->show();
    const double loaded = watch.wait();
    if (c.search.isEmpty() || loaded < 0)
        return loaded;
    // Then the search (the page asks after a pause in typing).
    settle();
    watch.arm(network, c.path, u"q="_s);
    page->findChild<QLineEdit*>(u"search"_s)->setText(c.search);
    return watch.wait();
}

// A bare QListView over the same answer, from a bare GET of it.
double loadBare(Parts& parts, const Case& c, FrameWatch& watch, QWidget*& window) {
    parts.server.on("GET", c.path, 200, c.answer);
    window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    auto* view = new QListView(window);
    auto* model = new QStringListModel(view);
    view->setModel(model);
    layout->addWidget(view);
    window->resize(kWindow);
    window->show();
    settle();
    auto* network = new QNetworkAccessManager(window);
    const QString key = c.titleKey;
    QObject::connect(network, &QNetworkAccessManager::finished, view, [model, key](QNetworkReply* reply) {
        const QJsonArray rows = QJsonDocument::fromJson(reply->readAll()).object().value(u"data"_s).toArray();
        QStringList titles;
        titles.reserve(rows.size());
        for (const QJsonValue& row : rows)
            titles.append(row.toObject().value(key).toString());
        model->setStringList(titles);
        reply->deleteLater();
    });
    const QUrl url(parts.server.url() + c.path);
    if (!c.search.isEmpty()) {
        // As the page: rows on show before the search's answer replaces them.
        watch.arm(network, c.path);
        network->get(QNetworkRequest(url));
        if (watch.wait() < 0)
            return -1;
        settle();
    }
    watch.arm(network, c.path);
    network->get(QNetworkRequest(url));
    return watch.wait();
}

// --- answers of the right size ---

QString iso(const QDateTime& t) {
    return t.toString(Qt::ISODate);
}

QByteArray alerts(int count) {
    QJsonArray rows;
    const QDateTime latest(QDate(2025, 3, 4), QTime(11, 0));
    for (int n = count; n >= 1; --n) {
        QJsonObject a{
            {u"id"_s, n},
            {u"title"_s, u"New mark in Mathematics, test %1"_s.arg(n)},
            {u"body"_s, u"Your answers to the fractions quiz were marked: 14 of 20. See the comments."_s},
            {u"created_at"_s, iso(latest.addSecs(-qint64(count - n) * 1700))},
            {u"read"_s, n % 3 == 0},
            {u"link"_s, n % 4 == 0 ? u"/classes/jss-2a/exams/%1"_s.arg(n) : QString()}};
        rows.append(a);
    }
    return QJsonDocument(QJsonObject{{u"data"_s, rows}, {u"meta"_s, QJsonObject{{u"next_before"_s, 1}}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray accounts(int count) {
    static const QStringList kinds{u"learner"_s, u"guardian"_s, u"professional"_s, u"institution_staff"_s,
                                   u"managed_child"_s};
    QJsonArray rows;
    for (int n = 1; n <= count; ++n) {
        const QString kind = kinds.at(n % kinds.size());
        rows.append(QJsonObject{
            {u"id"_s, n},
            {u"name"_s, u"Adaeze Okonkwo-Balogun %1"_s.arg(n)},
            {u"email"_s, kind == u"managed_child"_s ? QString() : u"adaeze.%1@schools.example.org"_s.arg(n)},
            {u"account_type"_s, kind},
            {u"last_login_at"_s,
             n % 7 == 0
                 ? QJsonValue()
                 : QJsonValue(iso(QDateTime(QDate(2025, 3, 4), QTime(9, 0)).addSecs(-qint64(n) * 3600)))},
            {u"status"_s, n % 11 == 0 ? u"suspended"_s : u"active"_s}});
    }
    return QJsonDocument(
               QJsonObject{{u"data"_s, rows},
                           {u"meta"_s, QJsonObject{{u"page"_s, 1}, {u"pages"_s, 1}, {u"total"_s, count}}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray activity(int count) {
    static const QStringList labels{u"Signed in"_s, u"Suspended an account"_s, u"Approved a school"_s,
                                    u"Changed a role"_s, u"Reactivated an account"_s};
    static const QStringList targets{u"user"_s, u"institution"_s, u"institution_member"_s, QString()};
    QJsonArray rows;
    for (int n = count; n >= 1; --n) {
        rows.append(
            QJsonObject{{u"id"_s, n},
                        {u"label"_s, labels.at(n % labels.size())},
                        {u"actor"_s, n % 9 == 0 ? QJsonValue() : QJsonValue(u"Zainab Sule %1"_s.arg(n % 40))},
                        {u"target_type"_s, targets.at(n % targets.size())},
                        {u"target_id"_s, n * 7},
                        {u"created_at"_s,
                         iso(QDateTime(QDate(2025, 3, 4), QTime(11, 0)).addSecs(-qint64(count - n) * 600))}});
    }
    return QJsonDocument(
               QJsonObject{{u"data"_s, rows},
                           {u"meta"_s, QJsonObject{{u"page"_s, 1}, {u"pages"_s, 1}, {u"total"_s, count}}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray calendarMonth(int count) {
    static const QStringList cats{u"live"_s, u"exam"_s, u"assignment"_s, u"holiday"_s, u"term"_s, u"event"_s};
    QJsonArray rows;
    for (int n = 0; n < count; ++n) {
        const QDate day(2025, 3, 1 + n % 31);
        QJsonObject e{{u"date"_s, day.toString(Qt::ISODate)},
                      {u"cat"_s, cats.at(n % cats.size())},
                      {u"title"_s, u"Fractions and decimals, part %1"_s.arg(n)},
                      {u"label"_s, u"Live class"_s},
                      {u"class"_s, u"JSS 2A"_s}};
        if (n % 2 == 0) {
            e[u"time"_s] = u"09:00"_s;
            e[u"endTime"_s] = u"10:00"_s;
        }
        if (n % 3 == 0)
            e[u"desc"_s] = u"Bring your exercise books.\nThe room is B12."_s;
        if (n % 10 == 0)
            e[u"end"_s] = day.addDays(2).toString(Qt::ISODate);
        rows.append(e);
    }
    return QJsonDocument(QJsonObject{{u"data"_s, rows}}).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    monotonic.start();

    // The pages read "now" (relative times, the calendar's month): a fixed one.
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
    FakePlatform platform;
    Config::set({u"https://learn.example.org"_s, u"help@example.org"_s});
    Parts parts;
    FrameWatch watch;

    const std::vector<Case> cases{
        {u"alerts"_s,
         u"5,000 alerts"_s,
         u"/api/v1/notifications"_s,
         alerts(5000),
         u"title"_s,
         [](Session* s) -> QWidget* { return new NotificationsPage(s); },
         {}},
        {u"accounts"_s,
         u"the accounts list with 1,000 rows"_s,
         u"/api/v1/admin/users"_s,
         accounts(1000),
         u"name"_s,
         [](Session* s) -> QWidget* { return new AccountsPage(s); },
         {}},
        {u"activity"_s, u"the activity log with 3,000 entries searched"_s, u"/api/v1/admin/audit"_s,
         activity(3000), u"label"_s, [](Session* s) -> QWidget* { return new ActivityPage(s); }, u"signed"_s},
        {u"calendar"_s,
         u"a calendar month with 500 entries"_s,
         u"/api/v1/schools/north-high/calendar"_s,
         calendarMonth(500),
         u"title"_s,
         [](Session* s) -> QWidget* { return new CalendarPage(s, u"north-high"_s); },
         {}},
    };

    std::printf("machine load at the start: %s on %d cores\n", qPrintable(loadAverage()),
                QThread::idealThreadCount());
    bool met = true;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const Case& c : cases) {
        if (!only.isEmpty() && c.key != only)
            continue;
        std::vector<double> pageTimes, bareTimes;
        Scroll pageScroll, bareScroll;
        for (int round = 0; round < rounds; ++round) {
            // Alternating, so that neither always runs on a warmer machine.
            QWidget* bare = nullptr;
            QWidget* page = nullptr;
            double b = 0, p = 0;
            if (round % 2 == 0) {
                b = loadBare(parts, c, watch, bare);
                p = loadPage(parts, c, watch, page);
            } else {
                p = loadPage(parts, c, watch, page);
                b = loadBare(parts, c, watch, bare);
            }
            if (p < 0 || b < 0) {
                std::fprintf(stderr, "long_lists: %s: no frame with the rows\n", qPrintable(c.name));
                return 1;
            }
            pageTimes.push_back(p);
            bareTimes.push_back(b);
            if (round == rounds - 1) {
                settle();
                pageScroll = scrollFigures(page->findChild<RefreshArea*>()->verticalScrollBar());
                bareScroll = scrollFigures(bare->findChild<QListView*>()->verticalScrollBar());
            }
            page->deleteLater();
            bare->deleteLater();
            settle();
        }
        const double pageMs = median(pageTimes);
        const double bareMs = median(bareTimes);
        const double ratio = pageMs / bareMs;
        const QByteArray nameBytes = c.name.toUtf8();
        const char* name = nameBytes.constData();
        std::printf("%s: answer to painted: bare list %.1f ms, page %.1f ms, ratio %.2f (median of %d)\n",
                    name, bareMs, pageMs, ratio, rounds);
        std::printf(
            "%s: scrolling top to bottom (%d px, %zu frames): page worst frame %.1f ms, 99th percentile "
            "%.1f ms (its thread's processor time: worst %.1f ms, 99th percentile %.1f ms); bare list worst "
            "%.1f ms, 99th percentile %.1f ms (processor: %.1f ms, %.1f ms)\n",
            name, pageScroll.height, pageScroll.frames, pageScroll.worst, pageScroll.p99, pageScroll.worstCpu,
            pageScroll.p99Cpu, bareScroll.worst, bareScroll.p99, bareScroll.worstCpu, bareScroll.p99Cpu);
        const bool loadMet = ratio <= kLoadRatio;
        const bool scrollMet = pageScroll.worst <= kFrameMs;
        std::printf("budget %s, answer to painted at most %.1fx a bare list: %.2fx: %s\n", name, kLoadRatio,
                    ratio, loadMet ? "met" : "missed");
        std::printf("budget %s, scrolling top to bottom with no frame over %.0f ms: worst %.1f ms: %s\n",
                    name, kFrameMs, pageScroll.worst, scrollMet ? "met" : "missed");
        std::fflush(stdout);
        met = met && loadMet && scrollMet;
    }
    std::printf("machine load at the end: %s\n", qPrintable(loadAverage()));
    return met ? 0 : 1;
}

#include "long_lists.moc"
