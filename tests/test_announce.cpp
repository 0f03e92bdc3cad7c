// What changes while the user looks elsewhere reaches screen readers: a notice,
// a form's messages, a load that ends after the spinner, words said from the
// window. Heard here as the accessibility events Qt raises; the bus test
// (tests/a11y) hears the same on the desktop's accessibility bus.

#include "support/accessible_events.h"
#include "support/harness.h"

#include "api/api_exception.h"
#include "ui/announce.h"
#include "ui/dialogs.h"
#include "ui/form_errors.h"
#include "ui/loader.h"

#include <QAccessible>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// A fetch the test ends: with a value, or with the service's error.
class AnnouncedFetch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static QCoro::Task<QString> from(AnnouncedFetch* fetch) {
        const bool ok = co_await qCoro(fetch, &AnnouncedFetch::ended);
        if (!ok)
            throw ApiException(u"offline"_s, u"Could not reach ORLAVI."_s, 0);
        co_return u"Home"_s;
    }
signals:
    void ended(bool ok);
};

class TestAnnounce : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    QVBoxLayout* column_ = nullptr;

private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        column_ = new QVBoxLayout(window_.get());
        window_->resize(600, 400);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        clearNotices(window_.get());
        window_.reset();
    }

    // A notice is said as it appears, with its words, and only those (not its buttons').
    void aNoticeIsSaidAsItAppears_data() {
        QTest::addColumn<bool>("withAction");
        QTest::newRow("plain") << false;
        QTest::newRow("with an action") << true;
    }
    void aNoticeIsSaidAsItAppears() {
        QFETCH(bool, withAction);
        AccessibleEventLog heard;
        const QString text = u"Could not open your web browser."_s;
        if (withAction)
            toast(window_.get(), text, {{u"Copy link"_s, u"copy"_s, [] {}}});
        else
            toast(window_.get(), text);
        QTRY_COMPARE(heard.told(), QStringList{u"shown notification: "_s + text});
    }

    // Notices asked for together are each said as their turn comes.
    void queuedNoticesAreSaidInTurn() {
        setNoticeDuration(200);
        AccessibleEventLog heard;
        toast(window_.get(), u"Handed in. Well done."_s);
        toast(window_.get(), u"Reason sent."_s);
        QTRY_VERIFY(heard.told().contains(u"shown notification: Reason sent."_s));
        QStringList shown = heard.told().filter(u"shown"_s);
        QCOMPARE(shown, (QStringList{u"shown notification: Handed in. Well done."_s,
                                     u"shown notification: Reason sent."_s}));
        setNoticeDuration(0);
    }

    // A form's messages are said as they appear and when they change on show;
    // the same messages again say nothing new.
    void aFormsMessagesAreSaid_data() {
        QTest::addColumn<FormErrors::Look>("look");
        QTest::addColumn<QString>("bothSaid");
        QTest::newRow("banner") << FormErrors::Look::banner << u"Email is taken. Password is too short."_s;
        QTest::newRow("lines") << FormErrors::Look::lines << u"Email is taken., Password is too short."_s;
    }
    void aFormsMessagesAreSaid() {
        QFETCH(FormErrors::Look, look);
        QFETCH(QString, bothSaid);
        auto* errors = new FormErrors(look);
        column_->addWidget(errors);
        AccessibleEventLog heard;

        errors->setMessage(u"Wrong email or password."_s);
        QCOMPARE(heard.told().filter(u"shown"_s),
                 QStringList{u"shown notification: Wrong email or password."_s});

        heard.clear();
        errors->setMessage(u"Wrong email or password."_s);
        QCOMPARE(heard.told().filter(u"shown"_s), QStringList());

        heard.clear();
        errors->setMessages({u"Email is taken."_s, u"Password is too short."_s});
        QCOMPARE(heard.told(),
                 (QStringList{u"renamed notification: "_s + bothSaid, u"shown notification: "_s + bothSaid}));

        heard.clear();
        errors->setMessages({});
        QVERIFY(errors->isHidden());
        QCOMPARE(heard.told().filter(u"shown"_s), QStringList());
    }

    // A marked widget tells nothing while hidden; it says its words when it appears.
    void hiddenItSaysNothingUntilItAppears() {
        auto* holder = new QWidget;
        auto* line = new QLabel(holder);
        new QVBoxLayout(holder);
        holder->layout()->addWidget(line);
        holder->hide();
        column_->addWidget(holder);
        Announce::mark(line, Announce::Kind::alert);
        AccessibleEventLog heard;
        Announce::setText(line, u"5 minutes left."_s);
        Announce::changed(line);
        QCOMPARE(heard.told().filter(u"shown"_s), QStringList());
        holder->show();
        QCOMPARE(heard.told().filter(u"shown"_s), QStringList{u"shown notification: 5 minutes left."_s});
        heard.clear();
        Announce::changed(line); // nothing new
        QCOMPARE(heard.told(), QStringList());
    }

    // A label on show that is given new words says them. An alert: its own
    // name change (Qt's) and its appearing again. A status line: its name
    // change, and its window's notification with the same words, since screen
    // readers speak notifications only.
    void aLabelOnShowSaysItsNewWords_data() {
        QTest::addColumn<Announce::Kind>("kind");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("alert") << Announce::Kind::alert
                               << QStringList{u"renamed notification: Not saved"_s,
                                              u"shown notification: Not saved"_s};
        QTest::newRow("status") << Announce::Kind::status
                                << QStringList{u"renamed status bar: Not saved"_s,
                                               u"shown notification: Not saved"_s};
    }
    void aLabelOnShowSaysItsNewWords() {
        QFETCH(Announce::Kind, kind);
        QFETCH(QStringList, told);
        auto* line = new QLabel(u"Saved"_s);
        column_->addWidget(line);
        QTRY_VERIFY(line->isVisible());
        Announce::mark(line, kind);
        AccessibleEventLog heard;
        Announce::setText(line, u"Not saved"_s);
        QCOMPARE(heard.told(), told);
        heard.clear();
        Announce::setText(line, u"Not saved"_s);
        QCOMPARE(heard.told(), QStringList());
        // Changed quietly and back: said again.
        line->setText(u"Saving..."_s);
        heard.clear();
        Announce::setText(line, u"Not saved"_s);
        QCOMPARE(heard.told().filter(u"shown"_s), QStringList{u"shown notification: Not saved"_s});
    }

    // Qt may have looked at a widget before it was marked; the mark still decides its role.
    void theMarkHoldsForAWidgetAlreadyLookedAt() {
        auto* line = new QLabel(u"Loaded"_s);
        column_->addWidget(line);
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::StaticText);
        Announce::mark(line, Announce::Kind::status);
        QAccessibleInterface* now = QAccessible::queryAccessibleInterface(line);
        QCOMPARE(now->role(), QAccessible::StatusBar);
        QCOMPARE(now->text(QAccessible::Name), u"Loaded"_s);
    }

    // Words shown nowhere are said from the window: first as its announcer
    // appears with them, then as its new name and its appearing again each
    // time, the same words too.
    void wordsShownNowhereAreSaidFromTheWindow() {
        AccessibleEventLog heard;
        Announce::say(window_.get(), u"Loaded"_s);
        QCOMPARE(heard.told(), QStringList{u"shown notification: Loaded"_s});
        heard.clear();
        Announce::say(column_->parentWidget(), u"Loaded"_s);
        QCOMPARE(heard.told(),
                 (QStringList{u"renamed notification: Loaded"_s, u"shown notification: Loaded"_s}));
        heard.clear();
        Announce::say(window_.get(), u"Less than 2 minutes left."_s);
        QCOMPARE(heard.told(), (QStringList{u"renamed notification: Less than 2 minutes left."_s,
                                            u"shown notification: Less than 2 minutes left."_s}));

        // The announcer covers nothing and takes neither the pointer nor the focus.
        const QList<QWidget*> announcers = window_->findChildren<QWidget*>(u"announcer"_s);
        QCOMPARE(announcers.size(), 1);
        QCOMPARE(announcers.first()->geometry(), QRect(0, 0, 1, 1));
        QCOMPARE(announcers.first()->focusPolicy(), Qt::NoFocus);
        QVERIFY(announcers.first()->testAttribute(Qt::WA_TransparentForMouseEvents));

        // A window nobody sees says nothing.
        QWidget hidden;
        heard.clear();
        Announce::say(&hidden, u"Loaded"_s);
        QCOMPARE(heard.told(), QStringList());
    }

    // The content replacing the spinner is said as "Loaded"; a failure, with
    // the error panel's message as it appears.
    void aLoadThatEndsIsSaid_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("said");
        QTest::newRow("loaded") << true << u"shown notification: Loaded"_s;
        QTest::newRow("failed") << false << u"shown notification: Could not reach ORLAVI."_s;
    }
    void aLoadThatEndsIsSaid() {
        QFETCH(bool, ok);
        QFETCH(QString, said);
        auto* fetch = new AnnouncedFetch(window_.get());
        auto* loader = new Loader([fetch] { return AnnouncedFetch::from(fetch); },
                                  [](const QString& text) { return new QLabel(text); });
        column_->addWidget(loader);
        QTRY_VERIFY(loader->isVisible());
        AccessibleEventLog heard;
        emit fetch->ended(ok);
        QTRY_COMPARE(loader->state(), ok ? Loader::State::ready : Loader::State::failed);
        QTRY_COMPARE(heard.told().filter(u"shown"_s), QStringList{said});
    }

    // A loader nobody sees (a page not on show) says nothing when it ends.
    void aHiddenLoadSaysNothing() {
        auto* fetch = new AnnouncedFetch(window_.get());
        auto* loader = new Loader([fetch] { return AnnouncedFetch::from(fetch); },
                                  [](const QString& text) { return new QLabel(text); });
        loader->hide();
        column_->addWidget(loader);
        AccessibleEventLog heard;
        emit fetch->ended(true);
        QTRY_COMPARE(loader->state(), Loader::State::ready);
        QCOMPARE(heard.told(), QStringList());
    }
};

ORLAVI_TEST_MAIN(TestAnnounce)
#include "test_announce.moc"
