// Page switch benchmark: every kind of demo account signed in, each page of its
// sidebar clicked in turn, and one row of each kind opened (an assignment, a
// test, a child, an invoice, an application, an account): from the click's
// mouse release to the end of the first frame that paints the new page with
// its data (no spinner left on show, every request it made answered). The app
// talks to the demo service through a relay that records when each request
// reached it and when its answer left, so the service's own time is taken out:
// what is left is the program's overhead.
//
//   page_switch <orlavi-demo> <minimal_window> [runs, default 5]
//
// Budgets: each page's overhead (median of the runs) at most 40 ms, the slowest
// page's at most 80 ms. For the slowest three, where their time went, by the
// kind of event the program was handling: the page's own code (building its
// widgets, answers handled), style polish, layout and text measuring, painting,
// the old page deleted. Then this process's peak memory after all of it.
// PAGE_SWITCH_ACCOUNTS=ada,ngozi picks accounts.

#include "api/api.h"
#include "child_run.h"
#include "page_walk.h"
#include "relay.h"

#include "app/orlavi_app.h"
#include "platform/config.h"
#include "platform/platform.h"
#include "session/session.h"
#include "shell/shell.h"
#include "ui/error_panel.h"
#include "ui/page_stack.h"
#include "ui/row_list.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include <sys/resource.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr double kPageBudgetMs = 40;
constexpr double kSlowestBudgetMs = 80;

// Where the main thread's time goes, by the kind of event it is handling (the
// innermost one: time inside a nested event counts for that event alone).
enum Part { building, polish, layout, painting, deleting, partCount };
constexpr std::array<const char*, partCount> partNames{"page's code", "style polish", "layout and text",
                                                       "painting", "old page deleted"};

Part partOf(QEvent::Type type) {
    switch (type) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Expose:
        return painting;
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::StyleChange:
    case QEvent::ChildPolished:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        return polish;
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        return layout;
    case QEvent::DeferredDelete:
        return deleting;
    default:
        return building;
    }
}

class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        // Events of other threads (the fonts', the network's) are theirs.
        if (!timing || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const Part part = partOf(event->type());
        const int64_t began = monotonicNs();
        _charge(began);
        stack_.push_back(part);
        const bool result = QApplication::notify(receiver, event);
        _charge(monotonicNs());
        stack_.pop_back();
        return result;
    }

    // Starts timing; what runs outside any event (the click itself) is the page's code.
    void start() {
        spent = {};
        stack_.assign(1, building);
        mark_ = monotonicNs();
        timing = true;
    }
    void stop() {
        _charge(monotonicNs());
        timing = false;
    }

    bool timing = false;
    std::array<double, partCount> spent{};

private:
    void _charge(int64_t now) {
        if (!stack_.empty())
            spent[stack_.back()] += double(now - mark_) / 1e6;
        mark_ = now;
    }

    std::vector<Part> stack_;
    int64_t mark_ = 0;
};

TimedApplication* timedApp() {
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

// What shows in the page area: the root page area itself and the pages opened on it.
struct PageMark {
    QPointer<PageStack> area;
    int depth = 0;
    bool operator==(const PageMark& other) const { return area == other.area && depth == other.depth; }
};

PageMark markOf(QWidget* window) {
    auto* shell = window ? window->findChild<Shell*>() : nullptr;
    PageStack* area = shell ? shell->state()->pageArea() : nullptr;
    return {area, area ? area->depth() : 0};
}

// One click measured.
struct Switch {
    bool ok = false;
    double ms = 0;        // release to the frame's end
    double serviceMs = 0; // the service answering, spans joined
    int requests = 0;
    std::array<double, partCount> spent{};
    double overhead() const { return ms - serviceMs; }
};

// Waits for the end of the first frame after the click that shows another page
// with its data.
class FrameWait : public QObject {
    Q_OBJECT
public:
    FrameWait(QWidget* window, PageMark before, Relay& relay, int64_t clicked)
        : window_(window)
        , before_(before)
        , relay_(relay)
        , clicked_(clicked) {
        window->installEventFilter(this);
    }
    int64_t doneAt = 0;
    bool failed = false;

signals:
    void done();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || doneAt != 0 ||
            (event->type() != QEvent::UpdateRequest && event->type() != QEvent::Expose) || inFrame_)
            return false;
        // The whole frame (painting and flushing) runs here, to time its end.
        inFrame_ = true;
        QCoreApplication::sendEvent(watched, event);
        inFrame_ = false;
        if (_ready()) {
            doneAt = monotonicNs();
            emit done();
        }
        return true;
    }

private:
    bool _ready() {
        if (!window_ || markOf(window_) == before_)
            return false;
        for (auto* panel : window_->findChildren<ErrorPanel*>())
            if (panel->isVisible()) {
                failed = true;
                return true;
            }
        for (auto* spinner : window_->findChildren<Spinner*>())
            if (spinner->isVisible())
                return false;
        return relay_.waiting(clicked_) == 0;
    }

    QPointer<QWidget> window_;
    PageMark before_;
    Relay& relay_;
    int64_t clicked_;
    bool inFrame_ = false;
};

void press(QWidget* widget, QPoint at, QEvent::Type type) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at `at` in `target`, then measures from the release.
QCoro::Task<Switch> measureClick(QPointer<QWidget> window, QPointer<QWidget> target, QPoint at,
                                 Relay* relay) {
    Switch s;
    if (!window || !target)
        co_return s;
    const PageMark before = markOf(window);
    press(target, at, QEvent::MouseButtonPress);
    const int64_t clicked = monotonicNs();
    FrameWait wait(window, before, *relay, clicked);
    timedApp()->start();
    press(target, at, QEvent::MouseButtonRelease);
    if (wait.doneAt == 0) {
        const std::chrono::milliseconds limit(10'000);
        const auto fired = co_await qCoro(&wait, &FrameWait::done, limit);
        Q_UNUSED(fired);
    }
    timedApp()->stop();
    if (wait.doneAt == 0 || wait.failed)
        co_return s;
    s.ok = true;
    s.ms = double(wait.doneAt - clicked) / 1e6;
    std::vector<Exchange> exchanges;
    for (const Exchange& e : relay->since(clicked))
        if (e.answered <= wait.doneAt)
            exchanges.push_back(e);
    s.serviceMs = busyMs(exchanges);
    s.requests = int(exchanges.size());
    s.spent = timedApp()->spent;
    co_return s;
}

// The visible nav tile of `key`.
QWidget* navTile(QWidget* window, const QString& key) {
    for (auto* tile : window->findChildren<QWidget*>(u"nav:"_s + key))
        if (tile->isVisible())
            return tile;
    return nullptr;
}

// The first visible row named `name` with its centre: a row of widgets of that
// name, or the first row of a painted list of that name.
std::pair<QWidget*, QPoint> firstRow(QWidget* window, const QString& name) {
    for (auto* row : window->findChildren<RowWidget*>(name))
        if (row->isVisible() && row->isClickable())
            return {row, row->rect().center()};
    for (auto* list : window->findChildren<RowList*>(name))
        if (list->isVisible() && list->model()->rowCount() > 0)
            return {list->viewport(), list->visualRect(list->model()->index(0, 0)).center()};
    return {nullptr, {}};
}

// The first row of the visible console list.
std::pair<QWidget*, QPoint> firstListRow(QWidget* window) {
    for (auto* list : window->findChildren<RowList*>(u"rows-list"_s))
        if (list->isVisible() && list->model()->rowCount() > 0)
            return {list->viewport(), list->visualRect(list->model()->index(0, 0)).center()};
    return {nullptr, {}};
}

struct PageRow {
    QString account;
    QString page;
    std::vector<Switch> runs;
    Switch median; // the run with the median overhead
    bool failed = false;
};

// A row of a kind opened from a sidebar page: who, which page, the row's name
// (empty: the console list's first row), and from which page's row first (the
// invoice is opened from a child's page).
struct RowKind {
    QString email;
    QString label;
    QString page;
    QString row;
    QString through; // a row opened first, not measured
};

const QList<RowKind>& rowKinds() {
    static const QList<RowKind> kinds = {
        {u"ada@orlavi.test"_s, u"an assignment"_s, u"assignments"_s, u"assignments-to-do-list"_s, {}},
        {u"ada@orlavi.test"_s, u"a test"_s, u"exams"_s, u"exams-open-list"_s, {}},
        {u"ngozi@orlavi.test"_s, u"a child"_s, u"children"_s, u"child-row"_s, {}},
        {u"ngozi@orlavi.test"_s, u"an invoice"_s, u"children"_s, u"fees-list"_s, u"child-row"_s},
        {u"tunde@orlavi.test"_s, u"an application"_s, u"admin.institutions"_s, {}, {}},
        {u"tunde@orlavi.test"_s, u"an account"_s, u"admin.users"_s, {}, {}},
    };
    return kinds;
}

class PageSwitch {
public:
    PageSwitch(QString site, QString demoBinary, QString db, Relay& relay, int runs)
        : site_(site)
        , demo_(demoBinary)
        , db_(db)
        , relay_(relay)
        , runs_(runs) {
        Config::set({site_, u"support@orlavi.test"_s, {}});
        store_ = new PageWalk::MemoryStore;
        Platform::setCredentialStore(store_);
        Platform::setUrlOpener(new PageWalk::NoOpener);
    }

    QCoro::Task<bool> run() {
        const QStringList only = qEnvironmentVariable("PAGE_SWITCH_ACCOUNTS").split(u',', Qt::SkipEmptyParts);
        for (const PageWalk::Account& account : PageWalk::accounts()) {
            if (!only.isEmpty() && !only.contains(account.email.section(u'@', 0, 0)))
                continue;
            const bool walked = co_await _account(account);
            if (!walked)
                co_return false;
        }
        co_return true;
    }

    std::vector<PageRow> rows;

private:
    QCoro::Task<bool> _account(PageWalk::Account account) {
        store_->values.clear();
        QPointer<QWidget> window = new QWidget;
        auto* column = new QVBoxLayout(window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* session = new Session(new Api(new QNetworkAccessManager, site_), window);
        session->restore();
        column->addWidget(new OrlaviApp(session, window));
        window->resize(1280, 820);
        window->show();
        co_await PageWalk::settle(window);
        try {
            co_await PageWalk::signIn(session, account, demo_, db_);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "page_switch: %s could not sign in: %s\n", qPrintable(account.email),
                         e.what());
            delete window;
            co_return false;
        }
        co_await PageWalk::settle(window);
        auto* shell = window ? window->findChild<Shell*>() : nullptr;
        if (!shell) {
            std::fprintf(stderr, "page_switch: %s is not signed in\n", qPrintable(account.email));
            delete window;
            co_return false;
        }
        QPointer<ShellState> state = shell->state();
        // The sidebar in order, home last: the walk starts on it.
        QStringList keys;
        QHash<QString, QString> labels;
        for (const auto& group : state->plan().groups)
            for (const auto& item : group.items) {
                labels.insert(item.key, item.label);
                if (item.key != state->page())
                    keys.append(item.key);
            }
        keys.append(state->page());

        std::map<QString, PageRow> pages;
        for (int run = 0; run < runs_ && window; ++run) {
            for (const QString& key : keys) {
                // Named before the co_await: g++ 12 miscompiles temporaries inside one.
                const QPointer<QWidget> tile = window ? navTile(window, key) : nullptr;
                if (!tile)
                    continue;
                const QPoint centre = tile->rect().center();
                const Switch s = co_await measureClick(window, tile, centre, &relay_);
                _add(pages, account.label, labels.value(key, key), s);
                co_await PageWalk::settle(window);
            }
            for (const RowKind& kind : rowKinds()) {
                if (kind.email != account.email || !window || !state)
                    continue;
                state->go(kind.page);
                co_await PageWalk::settle(window);
                if (!kind.through.isEmpty()) {
                    if (!PageWalk::clickFirst(window, kind.through))
                        continue;
                    co_await PageWalk::settle(window);
                }
                const std::pair<QWidget*, QPoint> row =
                    kind.row.isEmpty() ? firstListRow(window) : firstRow(window, kind.row);
                const QPointer<QWidget> target = row.first;
                const QPoint at = row.second;
                Switch s;
                if (target)
                    s = co_await measureClick(window, target, at, &relay_);
                _add(pages, account.label, u"opening "_s + kind.label, s);
                co_await PageWalk::settle(window);
                if (auto* stack = window ? window->findChild<PageStack*>() : nullptr)
                    stack->popToRoot();
            }
            if (state)
                state->go(u"home"_s);
            co_await PageWalk::settle(window);
        }
        for (auto& entry : pages)
            rows.push_back(std::move(entry.second));
        delete window;
        co_return true;
    }

    void _add(std::map<QString, PageRow>& pages, const QString& account, const QString& page,
              const Switch& s) {
        // Kept in the order first seen.
        const QString key = QString::number(pages.size() + 1000) + page;
        for (auto& [k, row] : pages)
            if (row.page == page) {
                row.runs.push_back(s);
                row.failed = row.failed || !s.ok;
                return;
            }
        pages[key] = PageRow{account, page, {s}, {}, !s.ok};
    }

    QString site_;
    QString demo_;
    QString db_;
    Relay& relay_;
    int runs_;
    PageWalk::MemoryStore* store_;
};

void summarise(PageRow& row) {
    std::vector<Switch> ok;
    for (const Switch& s : row.runs)
        if (s.ok)
            ok.push_back(s);
    if (ok.empty())
        return;
    std::sort(ok.begin(), ok.end(),
              [](const Switch& a, const Switch& b) { return a.overhead() < b.overhead(); });
    row.median = ok[ok.size() / 2];
}

QCoro::Task<int> runAll(QString demoBinary, double minimalMiB, int runs) {
    QTemporaryDir folder;
    const QString db = folder.filePath(u"demo.db"_s);
    QProcess demo;
    demo.setStandardErrorFile(QProcess::nullDevice()); // its request log
    demo.start(demoBinary, {u"--port"_s, u"0"_s, u"--db"_s, db, u"--reset"_s});
    int port = 0;
    QByteArray out;
    for (int tries = 0; tries < 200 && port == 0 && demo.state() != QProcess::NotRunning; ++tries) {
        co_await QCoro::sleepFor(50ms);
        out += demo.readAllStandardOutput();
        const auto match =
            QRegularExpression(u"listening on http://[^:]+:(\\d+)"_s).match(QString::fromUtf8(out));
        if (match.hasMatch())
            port = match.captured(1).toInt();
    }
    if (port == 0) {
        std::fprintf(stderr, "page_switch: the demo service did not start\n");
        co_return 1;
    }
    QObject::connect(&demo, &QProcess::readyReadStandardOutput, &demo,
                     [&demo] { demo.readAllStandardOutput(); });
    Relay relay(port);
    PageSwitch walk(u"http://127.0.0.1:%1"_s.arg(relay.port()), demoBinary, db, relay, runs);
    const bool walked = co_await walk.run();
    demo.kill();
    demo.waitForFinished(2000);
    if (!walked)
        co_return 1;

    std::vector<PageRow>& rows = walk.rows;
    for (PageRow& row : rows)
        summarise(row);
    std::printf("%-40s %-34s %9s %9s %9s %8s %9s\n", "account", "page", "total", "service", "overhead",
                "requests", "slowest");
    bool failed = false;
    for (const PageRow& row : rows) {
        if (row.failed) {
            failed = true;
            std::printf("%-40s %-34s did not show its page with its data in 10 s\n", qPrintable(row.account),
                        qPrintable(row.page));
            continue;
        }
        double slowest = 0;
        for (const Switch& s : row.runs)
            slowest = std::max(slowest, s.overhead());
        std::printf("%-40s %-34s %6.1f ms %6.1f ms %6.1f ms %8d %6.1f ms\n", qPrintable(row.account),
                    qPrintable(row.page), row.median.ms, row.median.serviceMs, row.median.overhead(),
                    row.median.requests, slowest);
    }
    std::printf("(medians of %d clicks by overhead: the time from the release to the frame less the time the "
                "service was answering; slowest: the slowest click's overhead)\n",
                runs);

    std::vector<const PageRow*> order;
    for (const PageRow& row : rows)
        if (!row.failed)
            order.push_back(&row);
    std::sort(order.begin(), order.end(),
              [](const PageRow* a, const PageRow* b) { return a->median.overhead() > b->median.overhead(); });
    std::printf("\nwhere the time of the slowest three went (that median click, ms on the main thread by the "
                "event being handled; the rest is waiting):\n");
    for (size_t i = 0; i < order.size() && i < 3; ++i) {
        const Switch& s = order[i]->median;
        std::printf("  %s, %s: %.1f ms in all, the service %.1f ms;", qPrintable(order[i]->account),
                    qPrintable(order[i]->page), s.ms, s.serviceMs);
        double busy = 0;
        for (int p = 0; p < partCount; ++p) {
            std::printf(" %s %.1f,", partNames[size_t(p)], s.spent[size_t(p)]);
            busy += s.spent[size_t(p)];
        }
        std::printf(" waiting %.1f\n", std::max(0.0, s.ms - busy));
    }

    // Peak memory after every page of every account, against the minimal window.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMiB = double(usage.ru_maxrss) / 1024.0;

    if (order.empty()) {
        std::fprintf(stderr, "page_switch: no page was measured\n");
        co_return 1;
    }
    int over = 0;
    for (size_t i = 1; i < order.size(); ++i)
        if (order[i]->median.overhead() > kPageBudgetMs)
            ++over;
    const bool pagesMet = !failed && over == 0;
    const bool slowestMet = !failed && order.front()->median.overhead() <= kSlowestBudgetMs;
    std::printf(
        "budget a page switch or a row opened, from the release to the page painted with its data, at "
        "most the service + %.0f ms (every page but the slowest, medians of %d): %zu pages, %d over, "
        "the second slowest +%.1f ms%s: %s\n",
        kPageBudgetMs, runs, order.size(), over, order.size() > 1 ? order[1]->median.overhead() : 0.0,
        failed ? ", some did not show" : "", pagesMet ? "met" : "missed");
    std::printf("budget the slowest page switch at most the service + %.0f ms: +%.1f ms (%s, %s): %s\n",
                kSlowestBudgetMs, order.front()->median.overhead(), qPrintable(order.front()->account),
                qPrintable(order.front()->page), slowestMet ? "met" : "missed");
    // The budget is the real program's (bench/signed_in_start); this process holds the benchmark too.
    std::printf("peak memory of this process after every page of every account: %.1f MiB, %.2fx a minimal "
                "window (%.1f MiB)\n",
                peakMiB, minimalMiB > 0 ? peakMiB / minimalMiB : 0.0, minimalMiB);
    const int code = pagesMet && slowestMet ? 0 : 1;
    co_return code;
}

QCoro::Task<> start(QString demoBinary, double minimalMiB, int runs) {
    const int code = co_await runAll(demoBinary, minimalMiB, runs);
    QApplication::exit(code);
}

// The minimal window's peak memory, started before this process has grown: a
// child's peak counts its parent's memory up to the moment it was started.
double minimalWindowMiB(const std::string& minimal) {
    std::vector<double> peaks;
    for (int k = 0; k < 3; ++k) {
        const ChildRun r = runChild(minimal, {}, "first-frame", {"ORLAVI_EXIT_AFTER_FIRST_FRAME=1"});
        if (r.ok)
            peaks.push_back(double(r.peakKiB) / 1024.0);
    }
    return median(peaks);
}

} // namespace

int main(int argc, char** argv) {
    const double minimalMiB = argc > 2 ? minimalWindowMiB(argv[2]) : 0;
    TimedApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication::setApplicationName(u"orlavi-page-switch"_s);
    QApplication::setQuitOnLastWindowClosed(false); // each account's window closes in turn
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);
    if (argc < 3) {
        std::fprintf(stderr, "usage: page_switch <orlavi-demo> <minimal_window> [runs]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    start(QString::fromLocal8Bit(argv[1]), minimalMiB, runs);
    return QApplication::exec();
}

#include "page_switch.moc"
