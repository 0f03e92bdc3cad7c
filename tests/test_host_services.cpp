// The host's real file chooser (QFileDialog), driven as a person would: the
// dialog is found among the top-level windows, a file is picked or the dialog is
// cancelled, and whoever asked gets the answer and goes on.

#include "api/api.h"
#include "host/platform_services.h"
#include "platform/config.h"
#include "session/session.h"
#include "sign_in/sign_up.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QDBusConnection>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The file dialog on show, or null.
QFileDialog* openFileDialog() {
    // Hidden dialogs are passed over, so one that has been answered but not yet deleted doesn't
    // count as open. The first visible match wins, which suits tests that keep one dialog open at
    // a time.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// On a timeout the QTRY macro records the failure and does a bare return, which only a void
// function allows, hence the lambda around it. The caller then gets null and has to check for it.
QFileDialog* waitForFileDialog() {
    QFileDialog* dialog = nullptr;
    [&] { QTRY_VERIFY_WITH_TIMEOUT((dialog = openFileDialog()) != nullptr, 20000); }();
    return dialog;
}

// Runs one choose() and keeps its answer.
struct Choice {
    bool done = false;
    QList<UploadFile> files;
};

// The caller drops the task: a QCoro task starts at once and carries on without its handle. The
// extensions are copied into the coroutine, but chooser, parent and out are plain pointers and
// must outlive the answer.
QCoro::Task<> _choose(FileChooser* chooser, QWidget* parent, QStringList extensions, bool multiple,
                      Choice* out) {
    QList<UploadFile> files = co_await chooser->choose(parent, extensions, multiple);
    // The files are stored before done is set, so a test that sees done can read the complete
    // answer.
    out->files = std::move(files);
    out->done = true;
}

// Offers a single kind, "professional", which is the one the registration test clicks as
// kind-professional.
const QByteArray chooserOptions = R"({"data":{"open": true,
  "kinds": [{"kind":"professional","title":"Educator","summary":"Teach independently."}],
  "doc_types": {"certificate":"Teaching certificate"}}})";

// A file manager on a private bus, as the desktop's answers ShowItems.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    // Qt D-Bus builds the exported method from this slot, so its name and parameter types must
    // match the call: a list of strings, then one string. The second argument is ignored.
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

// The real opener with its browser and file-manager fallback recorded.
class RecordingOpener : public DesktopUrlOpener {
public:
    using DesktopUrlOpener::DesktopUrlOpener;
    QList<QUrl> opened;
    // Answers true without starting anything, so a test can tell from the recorded address that
    // reveal() fell back to opening.
    QCoro::Task<bool> open(QUrl url) override {
        opened.append(url);
        co_return true;
    }
};

} // namespace

// The settings file lives inside the temporary folder. Members are destroyed in reverse order, so
// the settings are written out and closed before the folder is removed.
class TestHostServices : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // The chooser's settings, never the real ones of this computer's user.
    std::unique_ptr<QSettings> settings;

    // Returns a value, so it can't use QVERIFY; a failed or short write ends the whole run
    // instead. An existing file of the same name is overwritten, as when two rows both use
    // scan.pdf.
    QString writeFile(const QString& name, const QByteArray& contents) {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    // Runs once before the other slots; until then settings is null.
    void initTestCase() {
        QVERIFY(folder.isValid());
        settings = std::make_unique<QSettings>(folder.filePath(u"settings.ini"_s), QSettings::IniFormat);
        Config::set({u"https://learn.example.org"_s, u"help@example.org"_s});
    }

    void chooserAnswers_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QStringList>("picked");
        QTest::newRow("one file picked") << true << false << QStringList{u"scan.pdf"_s};
        QTest::newRow("two files picked") << true << true << QStringList{u"a.png"_s, u"b.jpg"_s};
        // A file is selected here too, so the row shows that rejecting the dialog discards a
        // selection already made.
        QTest::newRow("cancelled") << false << false << QStringList{u"scan.pdf"_s};
    }
    void chooserAnswers() {
        QFETCH(bool, accept);
        QFETCH(bool, multiple);
        QFETCH(QStringList, picked);
        QStringList paths;
        // Each file begins with its own name: a.png and b.jpg are both 5 + 2000 = 2005 bytes long,
        // so only the contents can reveal a mix-up between them.
        for (const QString& name : picked)
            paths << writeFile(name, name.toUtf8() + QByteArray(2000, 'x'));

        DialogFileChooser chooser(settings.get());
        QWidget window;
        window.resize(800, 600);
        window.show();
        Choice choice;
        const QStringList types{u"pdf"_s, u"png"_s, u"jpg"_s};
        _choose(&chooser, &window, types, multiple, &choice);
        // The QPointer turns null when the dialog is deleted, which the check at the end of this
        // test relies on.
        QPointer<QFileDialog> dialog = waitForFileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        QVERIFY(dialog->nameFilters().join(u' ').contains(u"*.pdf"_s));
        // The names selected below carry no path, so the dialog must be in their folder first.
        dialog->setDirectory(folder.path());
        QStringList quoted;
        for (const QString& name : picked)
            quoted << u'"' + name + u'"';
        // Several names go in as one text, each in quotes: "a.png" "b.jpg". A single name is
        // passed bare.
        dialog->selectFile(multiple ? quoted.join(u' ') : picked.first());
        // The call is virtual, so QFileDialog's own accept() still runs and gathers the selected
        // files.
        if (accept)
            static_cast<QDialog*>(dialog.data())->accept(); // accept() is protected in QFileDialog
        else
            dialog->reject();

        QTRY_VERIFY_WITH_TIMEOUT(choice.done, 20000);
        if (!accept) {
            QVERIFY(choice.files.isEmpty());
        } else {
            QCOMPARE(choice.files.size(), picked.size());
            // Compared by position, so the files must also come back in the order they were
            // picked.
            for (int i = 0; i < picked.size(); ++i) {
                QCOMPARE(choice.files[i].name, picked[i]);
                QCOMPARE(choice.files[i].bytes, picked[i].toUtf8() + QByteArray(2000, 'x'));
            }
        }
        // Deletion may need another turn of the event loop after the answer, so this polls.
        QTRY_VERIFY(!dialog); // not left behind
        QVERIFY(!openFileDialog());
    }

    // The chooser opens where files were last chosen from: the home folder the
    // first time, the folder of the last choice after, home again when that
    // folder is gone; never the folder the program was started in.
    void chooserOpensInTheFolderLastUsed() {
        QTemporaryDir home, elsewhere;
        const QByteArray realHome = qgetenv("HOME");
        // Qt takes the home folder from HOME on Unix, so an empty temporary folder stands in for
        // the user's.
        qputenv("HOME", QFile::encodeName(home.path()));
        // A separate, cleared file: the shared settings may already hold a folder from an earlier
        // test, and the first opening here must find none.
        QSettings own(folder.filePath(u"last-folder.ini"_s), QSettings::IniFormat);
        own.clear();
        DialogFileChooser chooser(&own);
        QWidget window;
        window.show();
        // Opens the dialog once and tells whether it started in the expected folder; an empty pick
        // means cancel. It returns bool because QVERIFY can't be used in a function with a result.
        const auto chooseIn = [&](const QString& expected, const QString& pick) -> bool {
            Choice choice;
            _choose(&chooser, &window, {}, false, &choice);
            QPointer<QFileDialog> dialog = waitForFileDialog();
            if (!dialog)
                return false;
            // Read before the dialog is answered, since picking a file moves it to another folder.
            const QString shown = dialog->directory().absolutePath();
            if (pick.isEmpty()) {
                dialog->reject();
            } else {
                dialog->setDirectory(QFileInfo(pick).absolutePath());
                dialog->selectFile(QFileInfo(pick).fileName());
                static_cast<QDialog*>(dialog.data())->accept();
            }
            // The answer is awaited before the folders are compared, because the coroutine writes
            // into the local choice and must finish with it even when the folder is wrong.
            if (!QTest::qWaitFor([&] { return choice.done; }, 20000))
                return false;
            if (shown != QDir(expected).absolutePath()) {
                qWarning("opened in %s, not %s", qPrintable(shown), qPrintable(expected));
                return false;
            }
            return true;
        };
        // If the two were the same, opening in the program's folder would pass for opening at
        // home.
        QVERIFY(QDir::currentPath() != home.path());
        QFile picked(elsewhere.filePath(u"essay.txt"_s));
        QVERIFY(picked.open(QIODevice::WriteOnly));
        picked.close();
        QVERIFY(chooseIn(home.path(), picked.fileName())); // the first time: home
        QCOMPARE(own.value(DialogFileChooser::lastFolderKey).toString(),
                 QDir(elsewhere.path()).absolutePath());
        QVERIFY(chooseIn(elsewhere.path(), QString())); // then where the last file came from
        QVERIFY(chooseIn(elsewhere.path(), QString())); // a cancel changes nothing
        QVERIFY(QDir(elsewhere.path()).removeRecursively());
        QVERIFY(chooseIn(home.path(), QString())); // that folder gone: home again
        qputenv("HOME", realHome);
    }

    void registrationAttachesTheDocumentAndStaysUsable() {
        FakePlatform platform;
        // SignUpPage is handed no chooser, so the real one reaches it through Platform.
        Platform::setFileChooser(new DialogFileChooser(settings.get()));
        ScriptedServer server;
        server.on("GET", "/api/v1/auth/register-options", 200, chooserOptions);
        // Registration is refused, so the form stays up and has a field error to show.
        server.on(
            "POST", "/api/v1/auth/register", 422,
            R"({"error":{"code":"invalid","message":"Check the form.","fields":{"name":"Enter your name."}}})");
        Session session(new Api(new QNetworkAccessManager, server.url(), 5s));
        QWidget window;
        window.resize(1280, 820);
        auto* page = new SignUpPage(&session, &window);
        page->resize(window.size());
        window.show();
        // The options arrive through the event loop, and the widgets looked up next belong to the
        // form built from them.
        QTRY_VERIFY(page->form());
        window.findChild<QAbstractButton*>(u"kind-professional"_s)->click();
        auto* fileButton = window.findChild<QPushButton*>(u"su-document"_s);
        QVERIFY(fileButton);
        const QString path = writeFile(u"certificate.pdf"_s, QByteArray(3000, 'c'));

        // Cancelled: nothing attached, and the button answers again.
        fileButton->click();
        QPointer<QFileDialog> dialog = waitForFileDialog();
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 20000); // deleted once the chooser has answered
        QVERIFY(!page->form()->document());

        fileButton->click();
        dialog = waitForFileDialog();
        QVERIFY(dialog);
        dialog->setDirectory(folder.path());
        dialog->selectFile(u"certificate.pdf"_s);
        static_cast<QDialog*>(dialog.data())->accept();
        // The document reaches the form only after the coroutine resumes, so it is waited for
        // rather than read straight after accept().
        QTRY_VERIFY_WITH_TIMEOUT(page->form()->document().has_value(), 20000);
        QCOMPARE(page->form()->document()->name, u"certificate.pdf"_s);
        QCOMPARE(page->form()->document()->bytes, QByteArray(3000, 'c'));
        QVERIFY(showsText(&window, u"certificate.pdf (3 KB)"_s));

        // The page goes on: typing and sending work.
        auto* name = window.findChild<QLineEdit*>(u"su-name"_s);
        QTest::keyClicks(name, u"Ada"_s);
        QCOMPARE(name->text(), u"Ada"_s);
        window.findChild<QPushButton*>(u"create-account"_s)->click();
        // The name is filled in by now, so this message can only come from the scripted 422 reply.
        // Seeing it shows that the request went out and its answer came back to the page.
        QTRY_VERIFY_WITH_TIMEOUT(showsText(&window, u"Enter your name."_s), 20000);
        QVERIFY(server.last().header("Content-Type").startsWith("multipart/form-data"));
        Q_UNUSED(path);
    }

    // The real opener asks xdg-open and hears from its exit whether a program
    // took the address: with no browser on the computer it says no, so the
    // page can show the address to copy instead of doing nothing.
    void openerHearsWhetherAProgramTookTheAddress_data() {
        QTest::addColumn<int>("exit");
        QTest::addColumn<bool>("opened");
        QTest::newRow("a browser took it") << 0 << true;
        QTest::newRow("no program for it") << 3 << false;
        QTest::newRow("the program failed") << 4 << false;
    }
    void openerHearsWhetherAProgramTookTheAddress() {
        QFETCH(int, exit);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString asked = bin.filePath(u"asked"_s);
        QFile script(bin.filePath(u"xdg-open"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script saves its first argument without a newline, then exits with the row's code,
        // for example "exit 3". QString::arg() replaces only numbered markers, so printf's %s is
        // left as it is.
        script.write(u"#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n"_s.arg(asked).arg(exit).toUtf8());
        // Closing flushes the script, and Linux refuses to run a file that is still open for
        // writing.
        script.close();
        QVERIFY(
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // Put in front, so this xdg-open is found before one installed on the computer.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
        // No connection has this name, so the opener gets a disconnected bus and the script alone
        // decides the answer.
        DesktopUrlOpener opener(QDBusConnection(u"none"_s));
        const bool answer =
            TestWait::result(opener.open(QUrl(u"https://learn.example.org/i/north-high/live/7?x=a b"_s)));
        // Restored before the comparisons, which leave the function when they fail.
        qputenv("PATH", path);
        QCOMPARE(answer, opened);
        QFile heard(asked);
        QVERIFY(heard.open(QIODevice::ReadOnly));
        // The address arrives as one argument in encoded form: the space in "a b" has become %20.
        QCOMPARE(heard.readAll(), QByteArray("https://learn.example.org/i/north-high/live/7?x=a%20b"));
    }

    // "Show in folder" asks the desktop's file manager to pick the file out;
    // on a desktop without one, the folder is opened instead.
    void revealShowsTheFileInTheFileManager() {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
            QSKIP("dbus-daemon is needed (Debian: dbus)");
        QProcess daemon;
        // The daemon prints its address on standard output, where it is read below. Without
        // forking it stays the process that QProcess holds, so kill() ends it.
        daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        QVERIFY(daemon.waitForReadyRead(10'000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        {
            // Two named connections to the same bus make the file manager and the opener talk as
            // separate programs would. The block ends their use before they are disconnected by
            // name.
            QDBusConnection desktop = QDBusConnection::connectToBus(address, u"desktop"_s);
            QVERIFY(desktop.isConnected());
            FakeFileManager manager;
            // The object is registered before the service name, so whoever finds the name also
            // finds the object behind it.
            QVERIFY(desktop.registerObject(u"/org/freedesktop/FileManager1"_s, &manager,
                                           QDBusConnection::ExportAllSlots));
            QVERIFY(desktop.registerService(u"org.freedesktop.FileManager1"_s));

            RecordingOpener opener(QDBusConnection::connectToBus(address, u"app"_s));
            const QString path = folder.filePath(u"Calendar March 2025.ics"_s);
            QVERIFY(TestWait::result(opener.reveal(path)));
            // The file is named by an encoded file URL, its spaces written as %20, rather than by
            // a plain path.
            QCOMPARE(manager.shown, QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
            QVERIFY(opener.opened.isEmpty());

            // With the name given up, no one answers ShowItems, and the same reveal() has to take
            // the fallback: it opens the folder, not the file.
            QVERIFY(desktop.unregisterService(u"org.freedesktop.FileManager1"_s));
            QVERIFY(TestWait::result(opener.reveal(path)));
            QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
        }
        QDBusConnection::disconnectFromBus(u"desktop"_s);
        QDBusConnection::disconnectFromBus(u"app"_s);
        daemon.kill();
        // Waits for the killed daemon to end, so the QProcess isn't destroyed while its program is
        // running.
        daemon.waitForFinished();
    }
};

ORLAVI_TEST_MAIN(TestHostServices)
#include "test_host_services.moc"
