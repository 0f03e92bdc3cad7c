// Each page's main job done with the keyboard alone, in the real window against
// a fresh orlavi-demo: every key goes to the control that has the focus, and
// nothing is clicked or focused by the test once the window is up. The keys
// each job took are written to the test's output.

#include "api/api.h"
#include "app/orlavi_app.h"
#include "host/platform_services.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/demo_service.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"
#include "ui/row_list.h"
#include "ui/spinner.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace keys_jobs {

// Signs in by keyboard and then runs one job for each data row, on a new demo service, platform
// fake and window. init() makes the service and the platform, job() makes the window, signs in and
// picks the job by the row's tag, and cleanup() logs the keys and takes the three down. Key
// presses go through _key() and _type(), which send to whatever _focus() finds and record it in
// keys_, so a job stops when the focus is not where the next key needs it. Waits on pages and
// dialogs poll up to longWait milliseconds.
constexpr int longWait = 20000;

// Gives class, object name and, for a button, its text, as in QLineEdit#email or
// QPushButton#add-files "Add files". The jobs compare these strings exactly, so a change of format
// here breaks those comparisons. Null is allowed, since the focus widget is often asked for when
// there is none.
QString _describe(const QWidget* w) {
    if (!w)
        return u"nothing"_s;
    QString text;
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = u" \""_s + button->text() + u'"';
    return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName() + text;
}

using Is = std::function<bool(QWidget*)>;

// The name is captured by value because callers pass a temporary and the matcher outlives it. The
// null test is needed: _tabTo() hands over the focus widget even when no control has the focus.
Is named(const QString& name) {
    return [name](QWidget* w) { return w && w->objectName() == name; };
}

Is says(const QString& text) {
    return [text](QWidget* w) {
        // The cast gives null both for no widget and for a widget that is not a button, so either
        // one is simply no match.
        auto* button = qobject_cast<QAbstractButton*>(w);
        return button && button->text() == text;
    };
}

} // namespace keys_jobs

// The jobs are ordinary private methods, not slots, so Qt Test runs job() alone, once per row, and
// job() calls the one that fits. A new job needs a row in job_data() and a branch in job().
class TestKeysJobs : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoService> demo_;
    std::unique_ptr<FakePlatform> platform_;
    std::unique_ptr<QWidget> window_;
    // Emptied twice in a run: in init(), and in job() once the sign-in is logged, so that
    // cleanup() lists the job's own keys.
    QStringList keys_; // what was pressed, in order

    // Looked up anew for each call, because the previous key may have moved the focus. With no
    // focused control the window itself takes the key, so Tab and the sidebar shortcuts still have
    // a receiver.
    QWidget* _focus() { return QApplication::focusWidget() ? QApplication::focusWidget() : window_.get(); }

    // Folds repeats of the last key into one entry: three Tabs are noted as "Tab", then "Tab ×2",
    // then "Tab ×3". Another key in between starts a new entry.
    void _note(const QString& key) {
        if (!keys_.isEmpty() && keys_.last().startsWith(key + u" ×"_s)) {
            // The 2 skips the space and the multiplication sign: in "Tab ×2" the count begins at
            // index 3 + 2 = 5, which reads 2 and is written back as 3.
            const int times = keys_.last().mid(key.size() + 2).toInt();
            keys_.last() = key + u" ×"_s + QString::number(times + 1);
        } else if (!keys_.isEmpty() && keys_.last() == key) {
            keys_.last() = key + u" ×2"_s;
        } else {
            keys_.append(key);
        }
    }

    void _key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(_focus(), key, modifiers);
        // QKeySequence takes the modifiers and the key in one integer, so Control with the 1 key
        // is noted as "Ctrl+1".
        _note(QKeySequence(int(modifiers) | key).toString());
    }

    void _type(const QString& text) {
        // The receiver is looked up once for the whole text, so every character goes to the
        // control that had the focus at the start.
        QTest::keyClicks(_focus(), text);
        keys_.append(u"type \""_s + text + u'"');
    }

    // Tab until the focus is on the control `is` takes; false (and the Tab chain
    // in the failure message) when it is not among the next `most` stops.
    bool _tabTo(const keys_jobs::Is& is, int most = 80) {
        QStringList chain;
        for (int n = 0; n < most; ++n) {
            // Tested before the first Tab, so a control that already has the focus costs no key
            // press.
            if (is(QApplication::focusWidget()))
                return true;
            _key(Qt::Key_Tab);
            chain << keys_jobs::_describe(QApplication::focusWidget());
        }
        qWarning().noquote() << "Tab went through:" << chain.join(u", "_s);
        // The loop tests before it presses, so the stop reached by the last Tab is still untested
        // here. With the default of 80 that makes 80 Tabs and 81 tests.
        return is(QApplication::focusWidget());
    }

    // A finished spinner may stay in the widget tree while hidden, so finding one is not enough;
    // it has to be visible to count.
    bool _busy() {
        for (auto* spinner : window_->findChildren<Spinner*>())
            if (spinner->isVisible())
                return true;
        return false;
    }

    // Waits for the spinners to go, lets the event loop run another 100 ms and looks again, since
    // the end of one load can start the next. The comma drops the result of the pause and keeps
    // that of the second look. A spinner on show at that second look makes this false.
    bool _settled() {
        return QTest::qWaitFor([this] { return !_busy(); }, keys_jobs::longWait) &&
               (QTest::qWait(100), !_busy());
    }

    // Null as long as the window holds no shell, which is how job() learns that the sign-in has
    // finished. The helpers that use the result unchecked must run after that.
    Shell* _shell() { return window_ ? window_->findChild<Shell*>() : nullptr; }

    // Ctrl+N of the sidebar item `key`.
    bool _openFromSidebar(const QString& key) {
        // Counts through all groups without starting again: with three items in the first group,
        // the second item of the next one has n = 4 and is opened with Ctrl+5. The digit keys run
        // from 1 to 9, so this reaches the first nine items.
        int n = 0;
        for (const auto& group : _shell()->state()->plan().groups)
            for (const auto& item : group.items) {
                if (item.key == key) {
                    _key(Qt::Key(Qt::Key_1 + n), Qt::ControlModifier);
                    // The page key changes first and its content loads after, so both are waited
                    // for before the job presses anything more.
                    return QTest::qWaitFor([&] { return _shell()->state()->page() == key; },
                                           keys_jobs::longWait) &&
                           _settled();
                }
                ++n;
            }
        qWarning() << "no sidebar item" << key;
        return false;
    }

    QString _code(const QString& email) {
        QProcess totp;
        // Asks the demo program for the code from the same database the running service uses, so
        // that it fits this account. If the program gives no answer the code is empty and the
        // sign-in stops at the code field.
        totp.start(QStringLiteral(ORLAVI_DEMO_BINARY), {u"totp"_s, email, u"--db"_s, demo_->databasePath()});
        totp.waitForFinished(keys_jobs::longWait);
        return QString::fromUtf8(totp.readAllStandardOutput()).trimmed();
    }

    Dialog* _dialog() {
        // The condition stores what it finds, so the dialog that ended the wait is the one
        // returned. After a timeout it is still null, which the caller's QVERIFY reports; the
        // wait's own result adds nothing.
        Dialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = Dialog::current(window_.get())) != nullptr; },
                              keys_jobs::longWait);
        return dialog;
    }

    bool _dialogGone() {
        return QTest::qWaitFor([&] { return !Dialog::current(window_.get()); }, keys_jobs::longWait);
    }

    // The question `prompt` on show, the keyboard in its first answer.
    bool _question(const QString& prompt) {
        return QTest::qWaitFor(
            [&] {
                // Prompt and focus have to hold in the same look. The focus alone could still be
                // in the previous question's answer, and the prompt alone could be up before the
                // focus has moved.
                QWidget* at = QApplication::focusWidget();
                return showsText(window_.get(), prompt) && at &&
                       (at->objectName().startsWith(u"option-"_s) ||
                        at->objectName().startsWith(u"answer-"_s));
            },
            keys_jobs::longWait);
    }

    bool _shows(const QString& text) {
        return QTest::qWaitFor([&] { return showsText(window_.get(), text); }, keys_jobs::longWait);
    }

    // --- the jobs, each after signing in ---

    void twoStepSignIn() {
        // The sign-in itself asked for the code: the shell is up on the console.
        QVERIFY(!_shell()->state()->page().isEmpty());
        QVERIFY(QApplication::focusWidget());
    }

    void consoleDecision() {
        QVERIFY(_openFromSidebar(u"admin.institutions"_s));
        QVERIFY(_tabTo([](QWidget* w) { return qobject_cast<RowList*>(w); }));
        auto* list = qobject_cast<RowList*>(QApplication::focusWidget());
        // Return opens the current row, so the list must have one as soon as Tab reaches it,
        // without an arrow key first.
        QVERIFY(list->currentIndex().isValid());
        // Read before the page changes, because the message after the decision has to name this
        // same row.
        const QString name = list->currentIndex().data(RowRole::title).toString();
        _key(Qt::Key_Return);
        QVERIFY(_settled());
        // Waits once more, for a load that begins after the first wait has returned.
        QVERIFY(_settled());
        QVERIFY(_tabTo(keys_jobs::named(u"decide-request_info"_s)));
        _key(Qt::Key_Space);
        QVERIFY(_dialog());
        // Typed with no Tab before it, so the dialog must have put the focus in its text field by
        // itself.
        _type(u"Please send the registration certificate."_s);
        // This dialog is confirmed with Ctrl+Return, unlike those of the other jobs, which take
        // Return alone.
        _key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(_dialogGone());
        QVERIFY(_shows(u"Decision saved. "_s + name + u" has been told."_s));
    }

    void alertsRead() {
        QVERIFY(_openFromSidebar(u"notifications"_s));
        QVERIFY(_tabTo(keys_jobs::named(u"mark-all-read"_s)));
        _key(Qt::Key_Space);
        // The button may be removed or only hidden once everything is read; either will do.
        QTRY_VERIFY_WITH_TIMEOUT(!window_->findChild<QWidget*>(u"mark-all-read"_s) ||
                                     !window_->findChild<QWidget*>(u"mark-all-read"_s)->isVisible(),
                                 keys_jobs::longWait);
        // The button just pressed had the focus and is now gone, so the focus must have passed to
        // another control or the user would be stuck.
        QVERIFY(QApplication::focusWidget());
    }

    void childProfile() {
        QVERIFY(_openFromSidebar(u"children"_s));
        QVERIFY(_tabTo(keys_jobs::named(u"open-profile"_s)));
        _key(Qt::Key_Space);
        QVERIFY(_dialog());
        _type(u"2468"_s);
        _key(Qt::Key_Return);
        QVERIFY(_dialogGone());
        QVERIFY(_shows(u"You are using Tolu Bello's profile."_s));
        QVERIFY(_settled());
        QVERIFY(_tabTo(keys_jobs::says(u"Back to Ngozi Bello"_s)));
        _key(Qt::Key_Space);
        QVERIFY(_dialog());
        _type(u"parent-2025"_s);
        _key(Qt::Key_Return);
        QVERIFY(_dialogGone());
        // Polled rather than checked once, because the dialog can close before the profile's
        // banner is taken down.
        QTRY_VERIFY_WITH_TIMEOUT(!showsText(window_.get(), u"You are using Tolu Bello's profile."_s),
                                 keys_jobs::longWait);
        QVERIFY(_settled());
        // The parent's pages answer the keyboard again.
        QTRY_VERIFY2(QApplication::focusWidget(), "no control has the keyboard after leaving the profile");
        // Opens the list and reaches the button a second time, which shows that both the shortcut
        // and the Tab order work after the switch back.
        QVERIFY(_openFromSidebar(u"children"_s));
        QVERIFY(_tabTo(keys_jobs::named(u"open-profile"_s)));
    }

    void takeATest() {
        QVERIFY(_openFromSidebar(u"exams"_s));
        QVERIFY(_tabTo([](QWidget* w) { return qobject_cast<RowList*>(w); }));
        auto* list = qobject_cast<RowList*>(QApplication::focusWidget());
        // Moves down until the title matches, 20 presses at most. If the row is not there, the
        // comparison after the loop fails and names the row it stopped on.
        for (int n = 0;
             n < 20 && list->currentIndex().data(RowRole::title) != u"Fractions and decimals check"_s; ++n)
            _key(Qt::Key_Down);
        QCOMPARE(list->currentIndex().data(RowRole::title).toString(), u"Fractions and decimals check"_s);
        _key(Qt::Key_Return);
        QVERIFY(_settled());
        QVERIFY(_tabTo(keys_jobs::named(u"start-exam"_s)));
        _key(Qt::Key_Space);
        QVERIFY(_dialog());
        _key(Qt::Key_Return); // "Start the test?"
        QVERIFY(_dialogGone());
        QVERIFY(_settled());
        // One question at a time, the keyboard in its answer: single choice,
        // several choices, true or false, a short text, an essay.
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->objectName().startsWith(u"option-"_s));
        // Single choice moves between options with the arrow keys, while the next question, with
        // several choices, moves with Tab and ticks with Space.
        _key(Qt::Key_Down); // the second option, "3/4"
        _key(Qt::Key_Return);
        QVERIFY(_question(u"Which of these are equal to one half?"_s));
        _key(Qt::Key_Space); // "2/4"
        _key(Qt::Key_Tab);
        _key(Qt::Key_Space); // "0.5"
        _key(Qt::Key_Return);
        QVERIFY(_question(u"0.3 is larger than 0.25."_s));
        _key(Qt::Key_Space); // "True"
        _key(Qt::Key_Return);
        QVERIFY(_question(u"Write 1/5 as a decimal."_s));
        _type(u"0.2"_s);
        _key(Qt::Key_Return);
        QVERIFY(_question(u"Explain, in a few sentences, how you would compare 3/8 and 0.4."_s));
        _type(u"3/8 is 0.375, which is less than 0.4."_s);
        // The earlier questions went on with Return; from the essay the button is reached with
        // Tab.
        QVERIFY(_tabTo(keys_jobs::named(u"hand-in"_s)));
        _key(Qt::Key_Space);
        QVERIFY(_dialog());
        _key(Qt::Key_Return); // "Hand in?"
        QVERIFY(_dialogGone());
        // findChild also finds hidden widgets, so this waits until the page has left the window's
        // tree, not merely until it is covered.
        QTRY_VERIFY_WITH_TIMEOUT(!window_->findChild<QWidget*>(u"take-exam-page"_s), keys_jobs::longWait);
        QVERIFY(_settled());
        QVERIFY(QApplication::focusWidget());
    }

    void handInWithAFile() {
        QTemporaryDir folder;
        QFile file(folder.filePath(u"my-answer.pdf"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These are 18 bytes, 9 up to and including the space and 9 for "my answer", and the
        // file's label is later expected to say 18 B. Change the text and that label changes too.
        file.write("%PDF-1.4 my answer");
        file.close();
        auto* settings =
            new QSettings(folder.filePath(u"chooser.ini"_s), QSettings::IniFormat, window_.get());
        // The job types a bare file name, which is found only if the chooser starts in this
        // folder.
        settings->setValue(DialogFileChooser::lastFolderKey, folder.path());
        Platform::setFileChooser(new DialogFileChooser(settings));

        QVERIFY(_openFromSidebar(u"assignments"_s));
        QVERIFY(_tabTo([](QWidget* w) { return qobject_cast<RowList*>(w); }));
        auto* list = qobject_cast<RowList*>(QApplication::focusWidget());
        for (int n = 0; n < 20 && list->currentIndex().data(RowRole::title) != u"Map skills: Lagos"_s; ++n)
            _key(Qt::Key_Down);
        QCOMPARE(list->currentIndex().data(RowRole::title).toString(), u"Map skills: Lagos"_s);
        _key(Qt::Key_Return);
        QVERIFY(_settled());
        QVERIFY(_tabTo(keys_jobs::says(u"Add files"_s)));
        _key(Qt::Key_Space);
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((chooser = window_->findChild<QFileDialog*>()) && chooser->isVisible(),
                                 keys_jobs::longWait);
        // The chooser can be visible before it has the focus, and _type() would then send the name
        // to the wrong control.
        QTRY_VERIFY(chooser->isAncestorOf(QApplication::focusWidget()));
        _type(u"my-answer.pdf"_s);
        _key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->findChild<QFileDialog*>(), keys_jobs::longWait);
        QTRY_VERIFY_WITH_TIMEOUT(window_->findChild<QWidget*>(u"file-chip"_s), keys_jobs::longWait);
        QVERIFY(_shows(u"my-answer.pdf (18 B)"_s));
        // The keyboard is back in the window, on the button that opened the
        // chooser. Offscreen, the window is not the active one again when the
        // chooser's window closes (under X11 it is, see x11_keyboard_reaches_the_window),
        // so no control has the keyboard and the hand-in cannot go on by keys.
        QEXPECT_FAIL("", "offscreen: the window is not active again after the file chooser closes", Abort);
        // Under the expectation above, a failure here ends the job at this point with the row
        // still passing. Should the comparison succeed, Qt Test reports an unexpected pass, which
        // counts as a failure.
        QTRY_COMPARE(keys_jobs::_describe(QApplication::focusWidget()),
                     u"QPushButton#add-files \"Add files\""_s);
        QVERIFY(_tabTo(keys_jobs::named(u"hand-in"_s)));
        _key(Qt::Key_Space);
        QVERIFY(_shows(u"Handed in"_s));
    }

private slots:
    // Runs before each row, so what one job changes, such as alerts read or a test handed in, is
    // not there for the next.
    void init() {
        keys_.clear();
        demo_ = std::make_unique<DemoService>();
        QVERIFY2(!demo_->site().isEmpty(), "the demo service did not start");
        platform_ = std::make_unique<FakePlatform>();
    }

    void cleanup() {
        // Runs after a failed job too, so the log shows the keys pressed up to the failure.
        qInfo().noquote() << QString::fromUtf8(QTest::currentDataTag()) + u':' << keys_.join(u", "_s);
        // The window goes first because its session and pages work with the platform and the
        // service.
        window_.reset();
        platform_.reset();
        demo_.reset();
    }

    // The tags are compared as text in job(), so a tag must be changed in both places; one that
    // fits no branch would end after the sign-in. The last column says whether the account is
    // asked for a code.
    void job_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("twoStep");
        QTest::newRow("sign in with the two-step code")
            << u"tunde@orlavi.test"_s << u"super-admin-2025"_s << true;
        QTest::newRow("hand in with a file") << u"ada@orlavi.test"_s << u"learner-2025"_s << false;
        QTest::newRow("take a test to the end") << u"ada@orlavi.test"_s << u"learner-2025"_s << false;
        QTest::newRow("mark alerts read") << u"ada@orlavi.test"_s << u"learner-2025"_s << false;
        QTest::newRow("open a child's profile and leave it")
            << u"ngozi@orlavi.test"_s << u"parent-2025"_s << false;
        QTest::newRow("decide on an application") << u"tunde@orlavi.test"_s << u"super-admin-2025"_s << true;
    }

    void job() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, twoStep);
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* session = new Session(new Api(new QNetworkAccessManager, demo_->site(), 20s), window_.get());
        // Not waited for here: it goes on as the event loop runs, and the wait for the email field
        // below covers it.
        session->restore();
        layout->addWidget(new OrlaviApp(session, window_.get()));
        window_->resize(1280, 820);
        window_->show();
        window_->activateWindow();
        // Qt reports a focus widget only in the active window, so no key may be sent before this.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));

        QTRY_COMPARE(keys_jobs::_describe(QApplication::focusWidget()), u"QLineEdit#email"_s);
        _type(email);
        _key(Qt::Key_Tab);
        QCOMPARE(keys_jobs::_describe(QApplication::focusWidget()), u"QLineEdit#password"_s);
        _type(password);
        _key(Qt::Key_Return);
        if (twoStep) {
            QTRY_COMPARE_WITH_TIMEOUT(keys_jobs::_describe(QApplication::focusWidget()), u"QLineEdit#code"_s,
                                      keys_jobs::longWait);
            // Fetched only once the field is there, because such codes hold for a short time.
            _type(_code(email));
            _key(Qt::Key_Return);
        }
        QTRY_VERIFY_WITH_TIMEOUT(_shell(), keys_jobs::longWait);
        QVERIFY(_settled());

        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        qInfo().noquote() << "signing in:" << keys_.join(u", "_s);
        keys_.clear();
        if (tag == u"sign in with the two-step code"_s)
            twoStepSignIn();
        else if (tag == u"hand in with a file"_s)
            handInWithAFile();
        else if (tag == u"take a test to the end"_s)
            takeATest();
        else if (tag == u"mark alerts read"_s)
            alertsRead();
        else if (tag == u"open a child's profile and leave it"_s)
            childProfile();
        else if (tag == u"decide on an application"_s)
            consoleDecision();
    }
};

ORLAVI_TEST_MAIN(TestKeysJobs)
#include "test_keys_jobs.moc"
