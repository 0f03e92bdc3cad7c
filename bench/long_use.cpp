// Long use compressed: every kind of demo account, one after another, opens the
// app with its stored token and goes through every page of its sidebar, and the
// round is repeated for LONG_USE_SECONDS (default 600). Memory is taken after
// each round, once the round's windows are gone; the budget is that the last
// round's resident memory is less than 5 % above the first round's. Objects
// still alive that were made after the first round are listed by class, so a
// widget, reply or page left behind shows by name.
//
//   long_use <orlavi-demo>

#include "api/api.h"
#include "page_walk.h"

#include "app/orlavi_app.h"
#include "platform/config.h"
#include "platform/platform.h"
#include "session/session.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <malloc.h>
#include <unistd.h>

// QtCore's table of hooks for tools that track objects (as debuggers do).
extern Q_CORE_EXPORT quintptr qtHookData[];

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr int addObjectHook = 3;
constexpr int removeObjectHook = 4;

// Every live QObject with the round it was made in.
std::mutex liveMutex;
// Never freed: objects may still go after static destructors have run.
std::unordered_map<QObject*, int>& liveObjects = *new std::unordered_map<QObject*, int>;
std::atomic<int> currentRound{0};

void objectAdded(QObject* object) {
    std::lock_guard lock(liveMutex);
    liveObjects.emplace(object, currentRound.load());
}

void objectRemoved(QObject* object) {
    std::lock_guard lock(liveMutex);
    liveObjects.erase(object);
}

double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double heapInUseMiB() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

struct Sample {
    double rss;
    double heap;
    size_t objects;
    qsizetype widgets;
};

Sample sample() {
    std::lock_guard lock(liveMutex);
    return {residentMiB(), heapInUseMiB(), liveObjects.size(), QApplication::allWidgets().size()};
}

// The classes of live objects made after `round`, most first.
std::vector<std::pair<int, QByteArray>> leftBehind(int round) {
    std::map<QByteArray, int> counts;
    {
        std::lock_guard lock(liveMutex);
        for (const auto& [object, made] : liveObjects)
            if (made > round)
                ++counts[object->metaObject()->className()];
    }
    std::vector<std::pair<int, QByteArray>> sorted;
    for (const auto& [name, count] : counts)
        sorted.emplace_back(count, name);
    std::sort(sorted.rbegin(), sorted.rend());
    return sorted;
}

class LongUse {
public:
    LongUse(QString site, QString demoBinary, QString db)
        : site_(site)
        , demo_(demoBinary)
        , db_(db) {
        Config::set({site_, u"support@orlavi.test"_s, {}});
        store_ = new PageWalk::MemoryStore;
        Platform::setCredentialStore(store_);
        Platform::setUrlOpener(new PageWalk::NoOpener);
    }

    QCoro::Task<int> run(int seconds) {
        QElapsedTimer clock;
        clock.start();
        std::vector<Sample> samples;
        int round = 1;
        for (; round == 1 || round <= 3 || clock.elapsed() < qint64(seconds) * 1000; ++round) {
            currentRound = round;
            int pages = 0;
            for (const PageWalk::Account& account : PageWalk::accounts()) {
                const int visited = co_await _account(account, round == 1);
                if (visited < 0)
                    co_return 1;
                pages += visited;
            }
            // The round's windows are gone; what they queued for deletion goes too,
            // and the memory freed goes back to the system (half a second after a
            // page closes), so that each round is measured in the same state.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            co_await QCoro::sleepFor(800ms);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const Sample s = sample();
            samples.push_back(s);
            std::printf(
                "round %3d at %4llds: %3d pages; resident %6.1f MiB, heap in use %6.1f MiB, %6zu objects, "
                "%4lld widgets\n",
                round, static_cast<long long>(clock.elapsed() / 1000), pages, s.rss, s.heap, s.objects,
                static_cast<long long>(s.widgets));
            std::fflush(stdout);
        }
        const int rounds = round - 1;
        const Sample first = samples.front(), last = samples.back();
        const auto left = leftBehind(1);
        size_t leftCount = 0;
        for (const auto& [count, name] : left)
            leftCount += size_t(count);
        std::printf("objects made after the first round and still alive: %zu\n", leftCount);
        for (size_t i = 0; i < left.size() && i < 12; ++i)
            std::printf("  %5d %s\n", left[i].first, left[i].second.constData());
        const double growth = (last.rss - first.rss) / first.rss * 100.0;
        const double heapGrowth = (last.heap - first.heap) / first.heap * 100.0;
        std::printf("after round 1: resident %.1f MiB, heap %.1f MiB; after round %d: resident %.1f MiB, "
                    "heap %.1f MiB "
                    "(heap %+.2f MiB per round)\n",
                    first.rss, first.heap, rounds, last.rss, last.heap,
                    rounds > 1 ? (last.heap - first.heap) / (rounds - 1) : 0.0);
        std::printf("heap in use grew %+.1f %% after the first round\n", heapGrowth);
        const bool met = growth < 5.0;
        std::printf(
            "budget memory after %d rounds of every page of every account (%d s), under 5 %% above the first "
            "round's: %+.1f %%: %s\n",
            rounds, seconds, growth, met ? "met" : "missed");
        co_return met ? 0 : 1;
    }

private:
    // Opens a window on the account's stored token (signing in first when asked)
    // and visits every page; the number of pages, or -1 when it failed.
    QCoro::Task<int> _account(PageWalk::Account account, bool signIn) {
        store_->values.clear();
        if (!signIn)
            store_->values.insert(u"token"_s, tokens_.value(account.email));
        QPointer<QWidget> window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* session = new Session(new Api(new QNetworkAccessManager, site_), window);
        session->restore();
        layout->addWidget(new OrlaviApp(session, window));
        window->resize(1280, 820);
        window->show();
        co_await PageWalk::settle(window);
        if (signIn) {
            try {
                co_await PageWalk::signIn(session, account, demo_, db_);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "long_use: %s could not sign in: %s\n", qPrintable(account.email),
                             e.what());
                delete window;
                co_return -1;
            }
            tokens_.insert(account.email, store_->values.value(u"token"_s));
        }
        int pages = 0;
        // Named, not a temporary: with g++ 12 a temporary function object in this
        // co_await expression corrupted the heap.
        const std::function<QCoro::Task<>(QString, QString)> count = [&pages](QString,
                                                                              QString) -> QCoro::Task<> {
            ++pages;
            co_return;
        };
        const bool walked = co_await PageWalk::rootPages(window, count);
        // Home again, loaded, before the window closes: a request still running
        // when its client goes would leave its waiting call behind.
        co_await PageWalk::settle(window);
        delete window;
        if (!walked) {
            std::fprintf(stderr, "long_use: %s is not signed in\n", qPrintable(account.email));
            co_return -1;
        }
        co_return pages;
    }

    QString site_;
    QString demo_;
    QString db_;
    PageWalk::MemoryStore* store_;
    QHash<QString, QString> tokens_;
};

QCoro::Task<> runAll(QString demoBinary, int seconds) {
    QTemporaryDir folder;
    const QString db = folder.filePath(u"demo.db"_s);
    QProcess demo;
    demo.setStandardErrorFile(QProcess::nullDevice()); // its request log
    demo.start(demoBinary, {u"--port"_s, u"0"_s, u"--db"_s, db, u"--reset"_s});
    QString site;
    QByteArray out;
    for (int tries = 0; tries < 200 && site.isEmpty() && demo.state() != QProcess::NotRunning; ++tries) {
        co_await QCoro::sleepFor(50ms);
        out += demo.readAllStandardOutput();
        const auto match = QRegularExpression(u"listening on (http://\\S+)"_s).match(QString::fromUtf8(out));
        if (match.hasMatch())
            site = match.captured(1);
    }
    if (site.isEmpty()) {
        std::fprintf(stderr, "long_use: the demo service did not start\n");
        QApplication::exit(1);
        co_return;
    }
    QObject::connect(&demo, &QProcess::readyReadStandardOutput, &demo,
                     [&demo] { demo.readAllStandardOutput(); });
    LongUse walk(site, demoBinary, db);
    const int code = co_await walk.run(seconds);
    demo.kill();
    demo.waitForFinished(2000);
    QApplication::exit(code);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHookData[addObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"orlavi-long-use"_s);
    QApplication::setQuitOnLastWindowClosed(false); // each account's window closes in turn
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);
    if (argc < 2) {
        std::fprintf(stderr, "usage: long_use <orlavi-demo>   (LONG_USE_SECONDS, default 600)\n");
        return 2;
    }
    bool ok = false;
    int seconds = qEnvironmentVariableIntValue("LONG_USE_SECONDS", &ok);
    if (!ok || seconds <= 0)
        seconds = 600;
    runAll(QString::fromLocal8Bit(argv[1]), seconds);
    const int code = QApplication::exec();
    qtHookData[addObjectHook] = 0;
    qtHookData[removeObjectHook] = 0;
    return code;
}
