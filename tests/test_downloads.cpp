// Saving what the service sends: names made safe, files created without ever
// replacing or following anything, and an attachment downloaded, told and opened.

#include "ui/downloads.h"

#include "api/api.h"
#include "session/session.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/wait.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened gives a marker instead of an empty array, so a missing file is not
// mistaken for an empty one in a comparison.
QByteArray _read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file is closed on return, so the bytes are there for the next step. A failed QVERIFY leaves
// just this helper: the test is marked as failed but its remaining lines still run.
void _write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Goes through ServiceFile::read, so the tests start from the same JSON fields a reply would
// carry, not from a struct filled by hand.
ServiceFile _file(const char* name, const char* url) {
    return ServiceFile::read(Record(Json{{"id", 1}, {"name", name}, {"url", url}}));
}

} // namespace

// A download test scripts an answer on server_, runs downloadFile to its end with TestWait, and
// then looks at three results: the files in the downloads folder, the notices in the window, and
// what the fake platform was asked to open. Tests that step in while a download is running keep
// the task, wait for the .part file to appear, act, and only then wait for the end. The name and
// file helpers are also tested directly, without the server.
class TestDownloads : public QObject, PageFixture {
    Q_OBJECT

private:
    Api* _api() const { return &session_->api(); }
    QString _downloads() const { return platform_->folders().downloads(); }
    // Hidden brings in names that begin with a dot, and System brings in links to nothing, which
    // QDir otherwise leaves out. Without them a stray file could go unnoticed. The names are
    // sorted, and "report (1).pdf" comes before "report.pdf" because a space sorts before a dot.
    QStringList _saved() const {
        return QDir(_downloads()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }

private slots:
    void init() {
        // The ten-second deadline leaves room for the slow answers below. The test that needs a
        // deadline to pass makes an Api of its own.
        setUp({.now = std::nullopt, .window = {800, 600}, .stack = false, .deadline = 10s});
        // This token is what downloadSavesTellsAndOpens expects in the Authorization header.
        session_->api().setToken(u"t1"_s);
    }
    void cleanup() { tearDown(); }

    // --- names ---

    void cleanName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        QTest::newRow("slash and colon") << u"a/b:c.txt"_s << u"a_b_c.txt"_s;
        // Each forbidden character becomes one underscore. They are not merged, so nine of them
        // give nine.
        QTest::newRow("all nine") << u"<>:\"/\\|?*.pdf"_s << u"_________.pdf"_s;
        QTest::newRow("ordinary name unchanged") << u"Report (final) #2.pdf"_s << u"Report (final) #2.pdf"_s;
        QTest::newRow("letters beyond ASCII unchanged")
            << u"Ọmọ ẹ̀kọ́ – notes.txt"_s << u"Ọmọ ẹ̀kọ́ – notes.txt"_s;
        // Line break, tab, U+0001 and U+007F count as control characters, again with one
        // underscore for each.
        QTest::newRow("control characters")
            << u"line\nbreak\ttab\u0001\u007F.txt"_s << u"line_break_tab__.txt"_s;
        // A name with nothing usable left becomes "download". The rows for ".", ".." and spaces
        // alone end the same way.
        QTest::newRow("empty") << QString() << u"download"_s;
        QTest::newRow("dot") << u"."_s << u"download"_s;
        QTest::newRow("dot dot") << u".."_s << u"download"_s;
        // Dots and spaces are stripped from the end together, in whatever mix, until another
        // character is last.
        QTest::newRow("trailing dots and spaces") << u"notes. . "_s << u"notes"_s;
        QTest::newRow("only spaces") << u"   "_s << u"download"_s;
        // It is enough to replace the slashes: what remains is a single file name, whose dots no
        // longer lead to another folder.
        QTest::newRow("path climbing out") << u"../../.bashrc"_s << u".._.._.bashrc"_s;
        QTest::newRow("hidden file kept") << u".profile"_s << u".profile"_s;
    }
    void cleanName() {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        QCOMPARE(cleanFileName(name), clean);
    }

    // The limit is 255 bytes of UTF-8, not 255 characters, and the stem is what gets shortened.
    // For 300 letters and ".pdf" at most 251 letters can stay.
    void longNamesKeepTheirExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ending");
        QTest::newRow("ASCII") << QString(300, u'a') + u".pdf"_s << u"aaa.pdf"_s;
        // These 205 characters would pass a limit counted in characters, but they take 405 bytes
        // and must be cut.
        QTest::newRow("two bytes each")
            << QString(200, QChar(0x00E9)) + u".docx"_s << QString(3, QChar(0x00E9)) + u".docx"_s;
        // A character outside the basic plane is never cut in half.
        QTest::newRow("four bytes each")
            << QString::fromUcs4(std::u32string(100, U'\U0001F600').c_str()) + u".txt"_s
            << QString::fromUcs4(U"\U0001F600") + u".txt"_s;
        QTest::newRow("no extension") << QString(400, u'b') << u"bbb"_s;
        // Cut in one pass: shortening a character at a time took hours at this length.
        QTest::newRow("a million characters") << QString(1'000'000, u'c') + u".pdf"_s << u"ccc.pdf"_s;
    }
    void longNamesKeepTheirExtension() {
        QFETCH(QString, name);
        QFETCH(QString, ending);
        const QString clean = cleanFileName(name);
        QVERIFY2(clean.toUtf8().size() <= 255, qPrintable(QString::number(clean.toUtf8().size())));
        // Guards against cutting far too much. The bound is below 255 because whole characters
        // rarely fill the limit: with four bytes each, 62 of them and ".txt" make 252, and one
        // more would not fit.
        QVERIFY(clean.toUtf8().size() > 240);
        QVERIFY2(clean.endsWith(ending), qPrintable(clean.right(10)));
        // Half a surrogate pair cannot be written as UTF-8 and would come back as a replacement
        // character, so a name cut in the middle of a character fails here.
        QVERIFY(QString::fromUtf8(clean.toUtf8()) == clean); // still whole characters
        // The name is already about as long as allowed, so the stem has to give way once more to
        // make room for the number.
        const QString numbered = numberedFileName(clean, 12);
        QVERIFY(numbered.toUtf8().size() <= 255);
        // Takes the extension from the expected ending: "aaa.pdf" gives " (12).pdf". With no dot,
        // mid() starts at the end and adds nothing, so " (12)" alone is expected.
        QVERIFY2(numbered.endsWith(u" (12)"_s + ending.mid(ending.indexOf(u'.') < 0 ? ending.size()
                                                                                    : ending.indexOf(u'.'))),
                 qPrintable(numbered.right(12)));
    }

    void numbered_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("numbered");
        QTest::newRow("extension") << u"report.pdf"_s << 1 << u"report (1).pdf"_s;
        QTest::newRow("second") << u"report.pdf"_s << 2 << u"report (2).pdf"_s;
        QTest::newRow("no extension") << u"notes"_s << 1 << u"notes (1)"_s;
        // A dot at the very start does not begin an extension, so the number goes after the whole
        // name.
        QTest::newRow("leading dot only") << u".profile"_s << 1 << u".profile (1)"_s;
        // Just the part after the last dot counts as the extension.
        QTest::newRow("last dot") << u"archive.tar.gz"_s << 3 << u"archive.tar (3).gz"_s;
        // A long "extension" is part of the name: the number goes at the end, within 255 bytes.
        QTest::newRow("long extension")
            << u"notes."_s + QString(250, u'x') << 9999 << u"notes."_s + QString(242, u'x') + u" (9999)"_s;
    }
    void partialName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("partial");
        QTest::newRow("ending added") << u"report.pdf"_s << u"report.pdf.part"_s;
        QTest::newRow("no extension") << u"notes"_s << u"notes.part"_s;
        // The five bytes of ".part" must fit within the limit too, so 255 letters are cut to 250.
        QTest::newRow("kept within 255 bytes") << QString(255, u'a') << QString(250, u'a') + u".part"_s;
    }
    void partialName() {
        QFETCH(QString, name);
        QFETCH(QString, partial);
        QCOMPARE(partialFileName(name), partial);
    }

    void numbered() {
        QFETCH(QString, name);
        QFETCH(int, n);
        QFETCH(QString, numbered);
        // In the last row "notes." takes 6 bytes and " (9999)" takes 7, which leaves 242 of the
        // 250 letters: 6 + 242 + 7 = 255.
        QCOMPARE(numberedFileName(name, n), numbered);
    }

    // --- new files ---

    void newFileNeverReplaces() {
        // Both the plain name and the first number are taken, so the search has to go on to (2)
        // and leave the two existing files as they were.
        QTemporaryDir dir;
        _write(dir.filePath(u"report.pdf"_s), "first");
        _write(dir.filePath(u"report (1).pdf"_s), "second");
        std::unique_ptr<QFile> file = createNewFile(dir.path(), u"report.pdf"_s);
        QVERIFY(file);
        QCOMPARE(QFileInfo(file->fileName()).fileName(), u"report (2).pdf"_s);
        QCOMPARE(_read(dir.filePath(u"report.pdf"_s)), QByteArray("first"));
        QCOMPARE(_read(dir.filePath(u"report (1).pdf"_s)), QByteArray("second"));
    }

    void plantedLinkIsNeverFollowed_data() {
        QTest::addColumn<bool>("dangling");
        // The dangling case is the harder one. QFile::exists follows a link and reports false when
        // its target is missing, so a check made that way would take the name for free, and
        // opening it would create the target.
        QTest::newRow("link to a file elsewhere") << false;
        QTest::newRow("link to nothing yet") << true;
    }
    void plantedLinkIsNeverFollowed() {
        QFETCH(bool, dangling);
        QTemporaryDir dir, elsewhere;
        const QString target = elsewhere.filePath(u"victim"_s);
        if (!dangling)
            _write(target, "precious");
        // QFile::link takes the target first, then the name of the link. The link sits under the
        // very name that is asked for next.
        QVERIFY(QFile::link(target, dir.filePath(u"notes.txt"_s)));
        std::unique_ptr<QFile> file = createNewFile(dir.path(), u"notes.txt"_s);
        QVERIFY(file);
        QCOMPARE(QFileInfo(file->fileName()).fileName(), u"notes (1).txt"_s);
        // The file comes back already open for writing. Holding the name open from its creation
        // leaves no gap in which something else could take it.
        file->write("downloaded");
        file->close();
        // The target must be as it was: still there if it existed, and still absent if it did not.
        QCOMPARE(QFileInfo::exists(target), !dangling);
        if (!dangling)
            QCOMPARE(_read(target), QByteArray("precious"));
        // The link itself is neither replaced nor removed.
        QVERIFY(QFileInfo(dir.filePath(u"notes.txt"_s)).isSymLink());
    }

    void folderThatRefusesGivesNothing() {
        // A plain file where the folder should be refuses everyone, root included.
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(u"downloads"_s);
        _write(notAFolder, "a file");
        // Failure is told by an empty pointer, so callers must check it before they write.
        QVERIFY(!createNewFile(notAFolder, u"a.txt"_s));
    }

    // --- downloading ---

    void downloadSavesTellsAndOpens() {
        server_->on("GET", "/api/v1/files/9",
                    ScriptedServer::Answer::of(200, "%PDF bytes").with("Content-Type", "application/pdf"));
        // The name holds a slash and a colon, so this also shows that downloadFile cleans the name
        // it is given.
        TestWait::done(downloadFile(window_, _api(), _file("a/b:c.txt", "/api/v1/files/9")));
        const QString path = QDir(_downloads()).filePath(u"a_b_c.txt"_s);
        QCOMPARE(_read(path), QByteArray("%PDF bytes"));
        QCOMPARE(server_->last().path, u"/api/v1/files/9"_s);
        QCOMPARE(server_->last().header("Authorization"), QByteArray("Bearer t1"));
        QCOMPARE(noticeTexts(window_), QStringList{u"Saved to "_s + QDir::toNativeSeparators(path)});
        // Opened exactly once, and as a local file URL made from the saved path.
        QCOMPARE(platform_->opener().opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }

    void sameFileTwiceGivesTwoNumberedFiles() {
        server_->on("GET", "/api/v1/files/9",
                    ScriptedServer::Answer::of(200, "one").with("Content-Type", "text/plain"));
        // Two files of the user's own take the first two names, so the downloads must end up as
        // (2) and (3).
        _write(QDir(_downloads()).filePath(u"report.pdf"_s), "mine");
        _write(QDir(_downloads()).filePath(u"report (1).pdf"_s), "mine too");
        TestWait::done(downloadFile(window_, _api(), _file("report.pdf", "/api/v1/files/9")));
        // This address lacks the /api/v1 prefix. The server has an answer just for the full path,
        // so the prefix must be added on the way for the second download to succeed.
        TestWait::done(downloadFile(window_, _api(), _file("report.pdf", "/files/9")));
        QCOMPARE(_saved(), (QStringList{u"report (1).pdf"_s, u"report (2).pdf"_s, u"report (3).pdf"_s,
                                        u"report.pdf"_s}));
        QCOMPARE(_read(QDir(_downloads()).filePath(u"report.pdf"_s)), QByteArray("mine"));
        QCOMPARE(_read(QDir(_downloads()).filePath(u"report (2).pdf"_s)), QByteArray("one"));
        QCOMPARE(_read(QDir(_downloads()).filePath(u"report (3).pdf"_s)), QByteArray("one"));
    }

    void largeFileArrivesWhole() {
        // Filled with a pattern that repeats every 251 bytes. As that does not divide the usual
        // buffer sizes, a block that is lost, doubled or out of order shifts the pattern and shows
        // up.
        QByteArray big(12 * 1024 * 1024, '\0');
        for (qsizetype k = 0; k < big.size(); ++k)
            big[k] = char(k * 7 % 251);
        server_->on("GET", "/api/v1/files/big",
                    ScriptedServer::Answer::of(200, big).with("Content-Type", "application/octet-stream"));
        TestWait::done(downloadFile(window_, _api(), _file("big.bin", "/api/v1/files/big")));
        // Compared as a bool, so a failure does not try to print twelve megabytes.
        QCOMPARE(_read(QDir(_downloads()).filePath(u"big.bin"_s)) == big, true);
    }

    void failedDownloadLeavesNoFile_data() {
        QTest::addColumn<ScriptedServer::Answer>("answer");
        QTest::addColumn<QString>("notice");
        // When the service explains the error, its own message is shown. The other rows have no
        // such message and share the text about the connection.
        QTest::newRow("service error")
            << ScriptedServer::Answer::of(
                   404, R"({"error": {"code": "not_found", "message": "We could not find that file."}})")
            << u"We could not find that file."_s;
        QTest::newRow("connection dropped")
            << ScriptedServer::Answer::dropped()
            << u"Could not reach ORLAVI. Check your internet connection and try again."_s;
        // Part of the body written, then the service goes away or falls silent.
        QTest::newRow("cut short half way")
            << ScriptedServer::Answer::of(200, QByteArray(40 * 1024, 'x')).declaring(80 * 1024).hangingUp()
            << u"Could not reach ORLAVI. Check your internet connection and try again."_s;
        // Declares 80 KiB, sends 40 and then keeps the connection open, so nothing but the
        // deadline can end the wait.
        QTest::newRow("silent half way past the deadline")
            << ScriptedServer::Answer::of(200, QByteArray(40 * 1024, 'x')).declaring(80 * 1024)
            << u"Could not reach ORLAVI. Check your internet connection and try again."_s;
    }
    void failedDownloadLeavesNoFile() {
        QFETCH(ScriptedServer::Answer, answer);
        QFETCH(QString, notice);
        server_->on("GET", "/api/v1/files/9", answer.with("Content-Type", "application/pdf"));
        // An Api with a deadline of 500 ms replaces the session's, so that the silent answer fails
        // soon and not after ten seconds.
        Api quick(new QNetworkAccessManager, server_->url(), 500ms);
        TestWait::done(downloadFile(window_, &quick, _file("report.pdf", "/api/v1/files/9")));
        // _saved() would list a .part file too, so an empty list means that the half-written file
        // has been removed as well.
        QCOMPARE(_saved(), QStringList());
        QCOMPARE(noticeTexts(window_), QStringList{notice});
        // A file that did not arrive must not be opened.
        QVERIFY(platform_->opener().opened.isEmpty());
    }

    void missingDownloadsFolderIsMade() {
        // The folder is removed altogether, and downloadFile has to make it before it can create
        // the file.
        QVERIFY(QDir(_downloads()).removeRecursively());
        server_->on("GET", "/api/v1/files/9",
                    ScriptedServer::Answer::of(200, "x").with("Content-Type", "text/plain"));
        TestWait::done(downloadFile(window_, _api(), _file("report.pdf", "/api/v1/files/9")));
        QCOMPARE(_read(QDir(_downloads()).filePath(u"report.pdf"_s)), QByteArray("x"));
    }

    // A Downloads folder that cannot be used gives way to a folder of the
    // program's own under the temporary folder, and the notice says where.
    void downloadsFolderThatCannotBeUsedGivesWay_data() {
        // The two rows fail at different points: in one a path is reported but cannot be used as a
        // folder, in the other no path is reported at all.
        QTest::addColumn<QString>("trouble");
        QTest::newRow("a file where the folder should be") << u"file"_s;
        QTest::newRow("no Downloads folder reported") << u"none"_s;
    }
    void downloadsFolderThatCannotBeUsedGivesWay() {
        QFETCH(QString, trouble);
        if (trouble == u"file"_s) {
            QVERIFY(QDir(_downloads()).removeRecursively());
            _write(_downloads(), "a file where the folder should be");
        } else {
            platform_->folders().noDownloads = true;
        }
        server_->on("GET", "/api/v1/files/9",
                    ScriptedServer::Answer::of(200, "x").with("Content-Type", "text/plain"));
        // The result is true although the file is not in Downloads: it was saved, and the notice
        // says where.
        QVERIFY(TestWait::result(downloadFile(window_, _api(), _file("report.pdf", "/api/v1/files/9"))));
        // The user id in the name keeps users who share one temporary folder apart.
        const QString own =
            platform_->folders().temp() + u"/orlavi-downloads-"_s + QString::number(::getuid());
        const QString path = own + u"/report.pdf"_s;
        QCOMPARE(_read(path), QByteArray("x"));
        // Others may have access to the temporary folder, so neither the group nor other users may
        // read this one. The cast turns the flags into a number that QCOMPARE can print.
        QCOMPARE(int(QFileInfo(own).permissions() & (QFile::ReadOther | QFile::ReadGroup)), 0);
        QCOMPARE(noticeTexts(window_), QStringList{u"Your Downloads folder could not be used. Saved to "_s +
                                                   QDir::toNativeSeparators(path)});
        QCOMPARE(platform_->opener().opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }

    void noFolderAtAllSaysSo() {
        QVERIFY(QDir(_downloads()).removeRecursively());
        _write(_downloads(), "a file where the folder should be");
        // With the temporary folder blocked in the same way, the second choice fails too and no
        // place is left.
        QVERIFY(QDir(platform_->folders().temp()).removeRecursively());
        _write(platform_->folders().temp(), "and one where the temporary folder should be");
        server_->on("GET", "/api/v1/files/9",
                    ScriptedServer::Answer::of(200, "x").with("Content-Type", "text/plain"));
        // A false result tells the caller that nothing was saved.
        QVERIFY(!TestWait::result(downloadFile(window_, _api(), _file("report.pdf", "/api/v1/files/9"))));
        QCOMPARE(noticeTexts(window_), QStringList{u"Could not save the file to your Downloads folder."_s});
        QVERIFY(platform_->opener().opened.isEmpty());
        QVERIFY(server_->requests().isEmpty()); // nothing fetched for a file that cannot be saved
    }

    // --- the partial file ---

    void writtenUnderAPartialNameUntilComplete() {
        // The delay holds back the answer long enough for the test to see the folder while the
        // download is still waiting.
        server_->on("GET", "/api/v1/files/9",
                    ScriptedServer::Answer::of(200, "slow").with("Content-Type", "text/plain").after(300ms));
        // The task starts running here. It is kept, not waited for, so that the folder can be
        // looked at in between.
        auto task = downloadFile(window_, _api(), _file("report.pdf", "/api/v1/files/9"));
        // The .part file is there before the first byte has come: the place is secured first, and
        // the request follows.
        QTRY_COMPARE(_saved(), QStringList{u"report.pdf.part"_s});
        TestWait::done(std::move(task));
        // At the end the file has its real name and the .part name is gone.
        QCOMPARE(_saved(), QStringList{u"report.pdf"_s});
        QCOMPARE(_read(QDir(_downloads()).filePath(u"report.pdf"_s)), QByteArray("slow"));
    }

    // Whatever appears under the name while the file is written stays as it
    // is, a link (even one to nothing) included: the file takes the next name.
    void nameTakenMeanwhileIsNeverReplaced_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("a file") << false;
        QTest::newRow("a link to nothing") << true;
    }
    void nameTakenMeanwhileIsNeverReplaced() {
        QFETCH(bool, link);
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(u"victim"_s);
        server_->on(
            "GET", "/api/v1/files/9",
            ScriptedServer::Answer::of(200, "downloaded").with("Content-Type", "text/plain").after(300ms));
        auto task = downloadFile(window_, _api(), _file("notes.txt", "/api/v1/files/9"));
        // Waiting for the .part file makes sure that the name was free when the download began.
        // Taken any earlier, it would merely test the choice of the first name.
        QTRY_COMPARE(_saved(), QStringList{u"notes.txt.part"_s});
        const QString taken = QDir(_downloads()).filePath(u"notes.txt"_s);
        // Takes the final name while the answer is still on its way, so the clash comes when the
        // finished file is given its name.
        if (link)
            QVERIFY(QFile::link(victim, taken));
        else
            _write(taken, "mine");
        TestWait::done(std::move(task));
        QCOMPARE(_saved(), (QStringList{u"notes (1).txt"_s, u"notes.txt"_s}));
        QCOMPARE(_read(QDir(_downloads()).filePath(u"notes (1).txt"_s)), QByteArray("downloaded"));
        // Had the file been written through the link, its bytes would have ended up here.
        QVERIFY(!QFileInfo::exists(victim));
        if (!link)
            QCOMPARE(_read(taken), QByteArray("mine"));
    }

    // The share of the file that has come, and a way to stop it that leaves
    // nothing behind.
    void progressIsFollowedAndCancelLeavesNothing() {
        // Sent in pieces of 4096 bytes, 20 ms apart, this makes 16 pieces, enough for progress to
        // be reported several times.
        const QByteArray body(64 * 1024, 'p');
        server_->on("GET", "/api/v1/files/9",
                    ScriptedServer::Answer::of(200, body)
                        .with("Content-Type", "application/pdf")
                        .dripping(4096, 20ms));
        QList<QPair<qint64, qint64>> seen;
        DownloadProgress progress = [&seen](qint64 received, qint64 total) {
            seen.append({received, total});
        };
        TestWait::done(downloadFile(window_, _api(), _file("whole.pdf", "/api/v1/files/9"), progress));
        QVERIFY(seen.size() > 2);
        // The last report must be the full size out of the full size, so that a progress bar ends
        // full.
        QCOMPARE(seen.last(), qMakePair(body.size(), body.size()));
        QVERIFY(seen.first().first < body.size());

        // Notices and opened files of the first download are cleared, so that the checks below see
        // the second one alone.
        clearNotices(window_);
        platform_->opener().opened.clear();
        // Declared before the callback that refers to it, and it lives until the task has ended.
        ApiCancel cancel;
        DownloadProgress stopHalfWay = [&cancel](qint64 received, qint64) {
            // Asks for the stop once 16 of the 64 KiB have come. The timer of 0 ms puts the cancel
            // off until the event loop runs again, so the download is not stopped from inside its
            // own progress report. Later reports do nothing once it is cancelled.
            if (received >= 16 * 1024 && !cancel.isCancelled())
                QTimer::singleShot(0, &cancel, &ApiCancel::cancel);
        };
        auto task = downloadFile(window_, _api(), _file("stopped.pdf", "/api/v1/files/9"), stopHalfWay,
                                 QPointer<ApiCancel>(&cancel));
        // Shows that there was a partial file, so its absence afterwards is due to the cleaning
        // up.
        QTRY_VERIFY(_saved().contains(u"stopped.pdf.part"_s));
        // A stopped download gives false, like a failed one, but has a notice of its own.
        QVERIFY(!TestWait::result(std::move(task)));
        // The first download is still there; of the second neither the file nor its .part is left.
        QCOMPARE(_saved(), QStringList{u"whole.pdf"_s});
        QCOMPARE(noticeTexts(window_), QStringList{u"The download was stopped."_s});
        QVERIFY(platform_->opener().opened.isEmpty());
    }

    // --- what the app makes ---

    void madeFileIsSavedToldAndOpened() {
        // saveFile takes a function that makes the bytes, not the bytes themselves.
        std::function<QByteArray()> make = [] { return QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"); };
        TestWait::done(saveFile(window_, u"Calendar: March/April.ics"_s, std::move(make)));
        // The name is cleaned as for downloads: the colon and the slash each become an underscore,
        // and the space stays.
        const QString path = QDir(_downloads()).filePath(u"Calendar_ March_April.ics"_s);
        QCOMPARE(_saved(), QStringList{u"Calendar_ March_April.ics"_s});
        QCOMPARE(_read(path), QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
        QCOMPARE(noticeTexts(window_), QStringList{u"Saved to "_s + QDir::toNativeSeparators(path)});
        QCOMPARE(platform_->opener().opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }

    // Files made by the app give way to the same folder, with the same notice, as downloads do.
    void madeFileInAFolderThatRefusesGoesToTemp() {
        QVERIFY(QDir(_downloads()).removeRecursively());
        _write(_downloads(), "a file where the folder should be");
        std::function<QByteArray()> make = [] { return QByteArray("x"); };
        TestWait::done(saveFile(window_, u"a.ics"_s, std::move(make)));
        const QString path =
            platform_->folders().temp() + u"/orlavi-downloads-"_s + QString::number(::getuid()) + u"/a.ics"_s;
        QCOMPARE(_read(path), QByteArray("x"));
        QCOMPARE(noticeTexts(window_), QStringList{u"Your Downloads folder could not be used. Saved to "_s +
                                                   QDir::toNativeSeparators(path)});
    }

    // --- the notice's actions ---

    void noticeOpensOrShowsTheFile_data() {
        QTest::addColumn<QString>("action");
        // Whether the platform turns down the request made by the button. The last column is the
        // notice expected after the click, empty for none.
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("notice");
        QTest::newRow("open") << u"toast-open"_s << false << QString();
        QTest::newRow("show in folder") << u"toast-show-in-folder"_s << false << QString();
        QTest::newRow("open refused") << u"toast-open"_s << true << u"Could not open the file."_s;
        QTest::newRow("folder refused")
            << u"toast-show-in-folder"_s << true << u"Could not open the folder."_s;
    }
    void noticeOpensOrShowsTheFile() {
        QFETCH(QString, action);
        QFETCH(bool, refuse);
        QFETCH(QString, notice);
        server_->on("GET", "/api/v1/files/9",
                    ScriptedServer::Answer::of(200, "x").with("Content-Type", "text/plain"));
        TestWait::done(downloadFile(window_, _api(), _file("report.pdf", "/api/v1/files/9")));
        const QString path = QDir(_downloads()).filePath(u"report.pdf"_s);
        auto* open = window_->findChild<QPushButton*>(u"toast-open"_s);
        auto* show = window_->findChild<QPushButton*>(u"toast-show-in-folder"_s);
        QVERIFY(open && show);
        QCOMPARE(open->text(), u"Open"_s);
        QCOMPARE(show->text(), u"Show in folder"_s);
        // Set after the download has ended, so the opening that follows a save still succeeds and
        // just the click is refused.
        platform_->opener().refuse = refuse;
        QTest::mouseClick(action == u"toast-open"_s ? open : show, Qt::LeftButton);
        if (action == u"toast-open"_s)
            QTRY_COMPARE(platform_->opener().opened.size(), 2); // opened when saved, then again
        else
            QTRY_COMPARE(platform_->opener().revealed, QStringList{path});
        // Holds for both buttons: showing the folder opens nothing more, so the last entry is
        // still the one from the save.
        QCOMPARE(platform_->opener().opened.last(), QUrl::fromLocalFile(path));
        // The notice has gone; a refusal says so.
        QTRY_COMPARE(noticeTexts(window_), notice.isEmpty() ? QStringList() : QStringList{notice});
    }

    void pageGoneSaysNothing() {
        server_->on("GET", "/api/v1/files/9",
                    ScriptedServer::Answer::of(200, "late").with("Content-Type", "text/plain").after(200ms));
        // A context apart from window_, so it can be deleted while the window stays to be searched
        // for notices.
        auto* context = new QWidget(window_);
        auto task = downloadFile(context, _api(), _file("late.txt", "/api/v1/files/9"));
        // The answer is held back by 200 ms, so the context goes while the download is still
        // running. The task must not touch it afterwards.
        delete context;
        TestWait::done(std::move(task));
        // Leaving the page does not stop the download. The file is saved in full, and just the
        // notice is left out.
        QCOMPARE(_read(QDir(_downloads()).filePath(u"late.txt"_s)), QByteArray("late"));
        QCOMPARE(noticeTexts(window_), QStringList());
    }
};

ORLAVI_TEST_MAIN(TestDownloads)
#include "test_downloads.moc"
