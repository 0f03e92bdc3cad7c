// Loader: spinner, error panel and content; retry; only the newest fetch's
// outcome shows; an abandoned fetch touches nothing.

#include "support/harness.h"
#include "support/visible_text.h"

#include "api/api_exception.h"
#include "ui/error_panel.h"
#include "ui/loader.h"
#include "ui/page_body.h"
#include "ui/spinner.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Tests pass this in as an error's message and expect it back word for word.
const QString offline = u"Could not reach ORLAVI. Check your internet connection and try again."_s;
// No test passes this in. Loader itself must come up with it when an error is not an ApiException
// or when the builder throws.
const QString generic = u"Something went wrong. Try again."_s;

// The data tables carry this as an int, and the tests cast it back with Ending(...).
enum class Ending { value, apiError, otherError };

// Tests fill this by position, so the order of the members matters. The defaults make
// {Ending::apiError, offline} an unreachable service, with status 0 and code "offline".
struct Outcome {
    Ending ending = Ending::value;
    QString text;   // the value, or the error's message
    int status = 0; // of a service error
    QString code = u"offline"_s;
};

// One fetch in flight, finished by the test.
class PendingFetch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The awaiting fetch resumes in the next turn of the event loop; run it.
    void finish(Outcome outcome) {
        // Has an effect only if a fetch is already waiting for the signal; an earlier emission
        // would be lost.
        emit finished(outcome);
        // Several passes also run events that the resumed code posts in turn. That is why tests
        // can compare the state right after finish() without polling.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
signals:
    void finished(Outcome outcome);
};

// A QCoro task starts running at once, so the wait for the signal is already in place when this
// returns. The pending object must live until then and through the wait.
QCoro::Task<QString> fetchFrom(PendingFetch* pending) {
    // With a signal of one argument, co_await yields that argument itself.
    const Outcome outcome = co_await qCoro(pending, &PendingFetch::finished);
    // The exception is kept in the task and thrown again where Loader awaits it.
    if (outcome.ending == Ending::apiError)
        throw ApiException(outcome.code, outcome.text, outcome.status);
    // Deliberately not an ApiException, and its text must never reach the screen.
    if (outcome.ending == Ending::otherError)
        throw std::runtime_error("not what was expected");
    co_return outcome.text;
}

// 0 while running, 1 when completed, 2 when it failed.
QCoro::Task<> track(QCoro::Task<> task, std::shared_ptr<int> state) {
    // The callers drop the returned task and the coroutine runs on by itself, so the result is
    // left in the shared int. The copy of the pointer in the coroutine keeps that int alive.
    try {
        co_await std::move(task);
        *state = 1;
    } catch (...) {
        *state = 2;
    }
}

} // namespace

// Drives Loader with fetches that finish only when a test says so. Each fetch appends a
// PendingFetch, so fetches_[0] is the first load and the last entry the newest.
class TestLoader : public QObject {
    Q_OBJECT

    QList<PendingFetch*> fetches_;
    // Counts only calls of the builder from makeLoader(); a builder set with setBuild() leaves it
    // alone.
    int builds_ = 0;
    Loader::Reload reload_;
    QWidget* window_ = nullptr;

    // The first fetch has already started when this returns, so fetches_[0] can be used at once.
    // window_ owns the Loader.
    Loader* makeLoader() {
        auto* loader = new Loader(
            [this] {
                // The parent is the test and not the Loader, so a fetch can still finish after its
                // Loader has been deleted.
                auto* pending = new PendingFetch(this);
                fetches_.append(pending);
                return fetchFrom(pending);
            },
            [this](const QString& value, Loader::Reload reload) {
                ++builds_;
                // Keeps the callback a page would receive, so that a test can call it as the page
                // does. It stays empty until a fetch has succeeded.
                reload_ = reload;
                auto* label = new QLabel(value);
                label->setObjectName(u"built"_s);
                return label;
            },
            window_);
        window_->show();
        return loader;
    }

    static QPushButton* retryOf(Loader* loader) { return loader->findChild<QPushButton*>(u"retry"_s); }

private slots:
    void init() {
        window_ = new QWidget;
        window_->resize(800, 600);
        builds_ = 0;
        reload_ = {};
    }
    void cleanup() {
        // The window goes first and takes its Loader along, so that no Loader is left when the
        // pending fetches are destroyed.
        delete window_;
        qDeleteAll(fetches_);
        fetches_.clear();
    }

    void showsTheOutcome_data() {
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Loader::State>("state");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("value") << int(Ending::value) << u"Hello"_s << Loader::State::ready
                               << QStringList{u"Hello"_s};
        QTest::newRow("service error shows its message")
            << int(Ending::apiError) << offline << Loader::State::failed
            << QStringList{offline, u"Try again"_s};
        // The text is passed in but must not show up, since only a service error's message is
        // meant for the user.
        QTest::newRow("any other error shows the generic sentence")
            << int(Ending::otherError) << u"ignored"_s << Loader::State::failed
            << QStringList{generic, u"Try again"_s};
    }
    void showsTheOutcome() {
        QFETCH(int, ending);
        QFETCH(QString, text);
        QFETCH(Loader::State, state);
        QFETCH(QStringList, shown);

        Loader* loader = makeLoader();
        QCOMPARE(fetches_.size(), 1);
        QCOMPARE(loader->state(), Loader::State::loading);
        QVERIFY(loader->findChild<Spinner*>() && loader->findChild<Spinner*>()->isVisible());
        // The spinner comes without words, so an empty list stands for loading here and in later
        // tests.
        QCOMPARE(visibleTexts(loader), QStringList());

        fetches_[0]->finish({Ending(ending), text});
        QCOMPARE(loader->state(), state);
        QCOMPARE(visibleTexts(loader), shown);
        // The builder runs for a value only; a failure must not reach it.
        QCOMPARE(builds_, state == Loader::State::ready ? 1 : 0);
        QCOMPARE(fetches_.size(), 1); // nothing retries by itself
    }

    // The panel's icon says what kind of failure it was: a refusal is not an
    // unreachable service.
    void failureIconSaysWhatKind_data() {
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("icon");
        // Code "offline" with status 0 gives the cloud, 401 and 403 give the lock, and the other
        // failures share the general error icon.
        QTest::newRow("out of reach") << int(Ending::apiError) << 0 << u"offline"_s << u"cloud_off"_s;
        QTest::newRow("a role that does not allow it")
            << int(Ending::apiError) << 403 << u"forbidden"_s << u"lock"_s;
        QTest::newRow("signed out") << int(Ending::apiError) << 401 << u"unauthenticated"_s << u"lock"_s;
        QTest::newRow("the service failed")
            << int(Ending::apiError) << 500 << u"server"_s << u"error_outline"_s;
        QTest::newRow("not found") << int(Ending::apiError) << 404 << u"not_found"_s << u"error_outline"_s;
        // Status 200 can still be a failure when the answer has the wrong shape, so the status
        // alone does not tell success.
        QTest::newRow("an answer of the wrong shape")
            << int(Ending::apiError) << 200 << u"bad_response"_s << u"error_outline"_s;
        QTest::newRow("any other error") << int(Ending::otherError) << 0 << QString() << u"error_outline"_s;
    }
    void failureIconSaysWhatKind() {
        QFETCH(int, ending);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, icon);
        Loader* loader = makeLoader();
        fetches_[0]->finish({Ending(ending), u"Your role does not allow this."_s, status, code});
        auto* panel = loader->findChild<ErrorPanel*>();
        QVERIFY(panel);
        QCOMPARE(panel->icon(), icon);
        // The icon is drawn as the label's text, so this checks what is displayed and not just
        // what the panel reports.
        QCOMPARE(panel->findChild<QLabel*>(u"error-icon"_s)->text(), icon);
    }

    void tryAgainFetchesAgain() {
        Loader* loader = makeLoader();
        fetches_[0]->finish({Ending::apiError, offline});
        QPushButton* retry = retryOf(loader);
        QVERIFY(retry);

        // click() runs the handler before it returns, so the new fetch and the loading state can
        // be checked without turning the event loop.
        retry->click();
        QCOMPARE(fetches_.size(), 2);
        QCOMPARE(loader->state(), Loader::State::loading);
        // The old button is still read after its own click, so the panel may be hidden at this
        // point but not yet destroyed.
        QVERIFY(!retry->isVisible()); // the spinner replaced the panel
        QCOMPARE(visibleTexts(loader), QStringList());

        // A retry that fails again shows the new message.
        fetches_[1]->finish({Ending::apiError, u"Too many requests."_s});
        QCOMPARE(visibleTexts(loader), (QStringList{u"Too many requests."_s, u"Try again"_s}));

        // Looked up afresh, because the spinner replaced the panel that the first button belonged
        // to.
        retryOf(loader)->click();
        fetches_[2]->finish({Ending::value, u"Back"_s});
        QCOMPARE(visibleTexts(loader), QStringList{u"Back"_s});
    }

    void newestFetchWins_data() {
        QTest::addColumn<bool>("olderFinishesFirst");
        QTest::newRow("older finishes first") << true;
        QTest::newRow("newer finishes first") << false;
    }
    void newestFetchWins() {
        QFETCH(bool, olderFinishesFirst);
        Loader* loader = makeLoader();
        fetches_[0]->finish({Ending::value, u"first"_s});
        // Two reloads without a finish between them leave two fetches in flight, which is the
        // overlap this test is about.
        loader->reload();
        loader->reload();
        QCOMPARE(fetches_.size(), 3);
        PendingFetch* older = fetches_[1];
        PendingFetch* newer = fetches_[2];

        if (olderFinishesFirst) {
            older->finish({Ending::apiError, u"stale failure"_s});
            // The outdated failure must not end the loading state while the newer fetch is still
            // running.
            QCOMPARE(loader->state(), Loader::State::loading);
            QCOMPARE(visibleTexts(loader), QStringList());
            newer->finish({Ending::value, u"newest"_s});
        } else {
            newer->finish({Ending::value, u"newest"_s});
            // Here the page is already showing, and the late failure must not replace it.
            older->finish({Ending::apiError, u"stale failure"_s});
        }
        QCOMPARE(loader->state(), Loader::State::ready);
        QCOMPARE(visibleTexts(loader), QStringList{u"newest"_s});
        // One build for "first" and one for "newest"; the outdated fetch adds none in either
        // order.
        QCOMPARE(builds_, 2);
    }

    void reloadCompletesWithoutFailing_data() {
        QTest::addColumn<int>("ending");
        QTest::newRow("value") << int(Ending::value);
        QTest::newRow("service error") << int(Ending::apiError);
        QTest::newRow("other error") << int(Ending::otherError);
    }
    void reloadCompletesWithoutFailing() {
        QFETCH(int, ending);
        // The Loader itself is not needed, only the reload callback its builder stores.
        makeLoader();
        // Has to be a value, because only a successful load runs the builder that sets reload_.
        fetches_[0]->finish({Ending::value, u"page"_s});
        QVERIFY(reload_);

        auto state = std::make_shared<int>(0);
        track(reload_(), state);
        QCOMPARE(*state, 0); // waits for its fetch
        fetches_[1]->finish({Ending(ending), u"message"_s});
        // Expects 1 for the error rows as well: Loader shows the failure itself and does not pass
        // it on to whoever awaits the reload.
        QCOMPARE(*state, 1);
    }

    void abandonedFetchTouchesNothing() {
        Loader* loader = makeLoader();
        fetches_[0]->finish({Ending::value, u"page"_s});
        Loader::Reload reload = reload_;
        // Puts a second fetch in flight, so that the Loader is deleted while it waits.
        loader->reload();
        delete loader;

        fetches_[1]->finish({Ending::value, u"late"_s});
        // Still the one build from the first load, so the late value was dropped.
        QCOMPARE(builds_, 1);

        // A reload kept by a page outlives its Loader harmlessly.
        auto state = std::make_shared<int>(0);
        track(reload(), state);
        // With its Loader gone the reload finishes at once and, as the next check shows, starts no
        // fetch.
        QCOMPARE(*state, 1);
        QCOMPARE(fetches_.size(), 2);
    }

    void newBuilderShowsTheSameValueWithoutFetching() {
        Loader* loader = makeLoader();
        fetches_[0]->finish({Ending::value, u"record"_s});
        // Loader must keep the last value, since the new builder runs on it straight away, with no
        // event loop turn in between.
        loader->setBuild([](const QString& value) { return new QLabel(value.toUpper()); });
        QCOMPARE(visibleTexts(loader), QStringList{u"RECORD"_s});
        QCOMPARE(fetches_.size(), 1);
    }

    void builderThatCannotReadTheAnswerShowsTheGenericSentence() {
        Loader* loader = makeLoader();
        // Set before the fetch finishes, so this builder gets the first value. The return type is
        // spelled out because a body that only throws would deduce void.
        loader->setBuild([](const QString&) -> QWidget* { throw std::runtime_error("a list was expected"); });
        fetches_[0]->finish({Ending::value, u"odd answer"_s});
        // The fetch succeeded, yet an exception from the builder ends in the same failed state as
        // a failed fetch.
        QCOMPARE(loader->state(), Loader::State::failed);
        QCOMPARE(visibleTexts(loader), (QStringList{generic, u"Try again"_s}));
    }

    void pullDownRefreshReplacesThePageBySpinner() {
        // Built here and not by makeLoader(), because the builder must return a PageBody that is
        // given the reload callback.
        auto* loader = new Loader(
            [this] {
                auto* pending = new PendingFetch(this);
                fetches_.append(pending);
                return fetchFrom(pending);
            },
            [](const QString& value, Loader::Reload reload) {
                return new PageBody({new QLabel(value)}, 720, reload);
            },
            window_);
        window_->show();
        fetches_[0]->finish({Ending::value, u"Before"_s});
        // A QPointer becomes null when its object is destroyed, which the last check relies on.
        QPointer<PageBody> body = loader->findChild<PageBody*>();
        QVERIFY(body);

        auto state = std::make_shared<int>(0);
        track(body->scrollArea()->refresh(), state);
        QCOMPARE(fetches_.size(), 2);
        QVERIFY(!body->isVisible()); // the page, indicator included, gave way to the spinner
        QCOMPARE(loader->state(), Loader::State::loading);

        fetches_[1]->finish({Ending::apiError, offline});
        // The refresh counts as completed although the fetch failed, so whoever awaits it is
        // released.
        QCOMPARE(*state, 1);
        QCOMPARE(visibleTexts(loader), (QStringList{offline, u"Try again"_s}));
        // Polled because the old page may be deleted only in a later turn of the event loop.
        QTRY_VERIFY(!body);
    }
};

ORLAVI_TEST_MAIN(TestLoader)
#include "test_loader.moc"
