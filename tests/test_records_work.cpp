// Reading the service's answers about work set: the assignments list, one
// assignment with the teacher's files and the learner's hand-in, and the answer
// to a hand-in.

#include "records/work.h"

#include "api/json.h"
#include "runner/test_registry.h"
#include "support/record_of.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRecordsWork : public QObject {
    Q_OBJECT

    // An optional value as a table cell: "<none>" when absent.
    static QString cell(const std::optional<QString>& text) { return text ? *text : u"<none>"_s; }
    static QString cell(const std::optional<qint64>& number) {
        return number ? QString::number(*number) : u"<none>"_s;
    }
    static QList<qint64> ids(const QList<Attachment>& files) {
        QList<qint64> out;
        for (const Attachment& file : files)
            out.append(file.id);
        return out;
    }

private slots:
    void summary_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("dueAt");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("stateLabel");
        QTest::newRow("every key") << QByteArray(
                                          R"({"id": 12, "title": "Essay", "class": "9B", "subject": "English",
                 "due_at": "2025-03-05T15:05:00", "score": "18/20", "state": "graded", "state_label": "Marked"})")
                                   << qint64(12) << u"Essay"_s << u"9B"_s << u"English"_s
                                   << u"2025-03-05T15:05:00"_s << u"18/20"_s << u"graded"_s << u"Marked"_s;
        QTest::newRow("absent keys read as their defaults")
            << QByteArray("{}") << qint64(0) << QString() << QString() << QString() << u"<none>"_s
            << u"<none>"_s << QString() << QString();
        QTest::newRow("nulls read as absent")
            << QByteArray(
                   R"({"id": null, "title": null, "due_at": null, "score": null, "state_label": null})")
            << qint64(0) << QString() << QString() << QString() << u"<none>"_s << u"<none>"_s << QString()
            << QString();
        QTest::newRow("numbers in their text forms")
            << QByteArray(R"({"id": "12", "title": 3, "class": 9, "score": 3.0, "state": "due"})")
            << qint64(12) << u"3"_s << u"9"_s << QString() << u"<none>"_s << u"3.0"_s << u"due"_s
            << QString();
        QTest::newRow("a mark of 0 is a mark")
            << QByteArray(R"({"score": 0})") << qint64(0) << QString() << QString() << QString()
            << u"<none>"_s << u"0"_s << QString() << QString();
    }
    void summary() {
        QFETCH(QByteArray, json);
        const AssignmentSummary item = AssignmentSummary::read(recordOf(json));
        QTEST(item.id, "id");
        QTEST(item.title, "title");
        QTEST(item.className, "className");
        QTEST(item.subject, "subject");
        QTEST(cell(item.dueAt), "dueAt");
        QTEST(cell(item.score), "score");
        QTEST(item.state, "state");
        QTEST(item.stateLabel, "stateLabel");
    }

    void attachment_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::newRow("every key")
            << QByteArray(
                   R"({"id": 3, "name": "page1.png", "size": 2048, "url": "/schools/north/assignments/5/files/3"})")
            << qint64(3) << qint64(2048) << u"page1.png"_s << u"/schools/north/assignments/5/files/3"_s;
        QTest::newRow("id and size as texts")
            << QByteArray(
                   R"({"id": "7", "size": "4096", "url": "/api/v1/schools/north/assignments/5/files/7"})")
            << qint64(7) << qint64(4096) << QString() << u"/api/v1/schools/north/assignments/5/files/7"_s;
        QTest::newRow("id and size that are not integers read 0")
            << QByteArray(R"({"id": "7a", "size": 2.5, "name": null})") << qint64(0) << qint64(0) << QString()
            << QString();
        QTest::newRow("a name that is a number keeps its text form")
            << QByteArray(R"({"name": 3.0})") << qint64(0) << qint64(0) << u"3.0"_s << QString();
    }
    void attachment() {
        QFETCH(QByteArray, json);
        const Attachment file = Attachment::read(recordOf(json));
        QTEST(file.id, "id");
        QTEST(file.size, "size");
        QTEST(file.file.name, "name");
        QTEST(file.file.url, "url");
    }

    void assignment_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("dueAt");
        QTest::addColumn<QString>("maxScore");
        QTest::addColumn<bool>("allowLate");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<qint64>>("files");
        QTest::addColumn<bool>("submission");
        QTest::newRow("every key")
            << QByteArray(R"({"id": 5, "title": "Fractions", "due_at": "2025-03-05T15:05:00", "max_score": 20,
                 "allow_late": true, "instructions": "Answer all.", "open": true, "status": "open",
                 "submission_type": "file", "files": [{"id": 1}, {"id": 2}], "submission": {"revision": 1}})")
            << u"2025-03-05T15:05:00"_s << u"20"_s << true << true << u"file"_s << QList<qint64>{1, 2}
            << true;
        QTest::newRow("nothing given") << QByteArray("{}") << u"<none>"_s << u"<none>"_s << false << false
                                       << QString() << QList<qint64>() << false;
        QTest::newRow("max_score null is no mark, submission null no hand-in")
            << QByteArray(R"({"max_score": null, "due_at": null, "submission": null, "files": null})")
            << u"<none>"_s << u"<none>"_s << false << false << QString() << QList<qint64>() << false;
        QTest::newRow("max_score 0 is out of 0") << QByteArray(R"({"max_score": 0})") << u"<none>"_s << u"0"_s
                                                 << false << false << QString() << QList<qint64>() << false;
        QTest::newRow("max_score as text") << QByteArray(R"({"max_score": "50"})") << u"<none>"_s << u"50"_s
                                           << false << false << QString() << QList<qint64>() << false;
        QTest::newRow("booleans only when true itself")
            << QByteArray(R"({"allow_late": "true", "open": 1})") << u"<none>"_s << u"<none>"_s << false
            << false << QString() << QList<qint64>() << false;
        QTest::newRow("a submission that is not a map is none")
            << QByteArray(R"({"submission": [{"revision": 1}]})") << u"<none>"_s << u"<none>"_s << false
            << false << QString() << QList<qint64>() << false;
        QTest::newRow("files that are not maps are left out")
            << QByteArray(R"({"files": [1, {"id": 3}, "x"]})") << u"<none>"_s << u"<none>"_s << false << false
            << QString() << QList<qint64>{3} << false;
    }
    void assignment() {
        QFETCH(QByteArray, json);
        const Assignment a = Assignment::read(recordOf(json));
        QTEST(cell(a.dueAt), "dueAt");
        QTEST(cell(a.maxScore), "maxScore");
        QTEST(a.allowLate, "allowLate");
        QTEST(a.open, "open");
        QTEST(a.submissionType, "type");
        QTEST(ids(a.files), "files");
        QTEST(a.submission.has_value(), "submission");
    }

    // A list key holding something else fails the whole reading, so the page's
    // Loader shows its failure.
    void filesThatAreNotAListFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("the teacher's files a map") << QByteArray(R"({"files": {"id": 1}})");
        QTest::newRow("the teacher's files a text") << QByteArray(R"({"files": "report.pdf"})");
        QTest::newRow("the handed-in files a number") << QByteArray(R"({"submission": {"files": 3}})");
    }
    void filesThatAreNotAListFail() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Assignment::read(recordOf(json)));
    }

    void submission_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("submittedAt");
        QTest::addColumn<bool>("late");
        QTest::addColumn<qint64>("revision");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("feedback");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<qint64>>("files");
        QTest::addColumn<bool>("canChange");
        QTest::newRow("every key")
            << QByteArray(
                   R"({"submitted_at": "2025-03-03T09:30:00", "late": true, "revision": 2, "marked": true,
                 "score": "18/20", "feedback": "Well done.", "body": "My answer", "can_change": true,
                 "files": [{"id": 3}, {"id": "7"}]})")
            << u"2025-03-03T09:30:00"_s << true << qint64(2) << true << u"18/20"_s << u"Well done."_s
            << u"My answer"_s << QList<qint64>{3, 7} << true;
        QTest::newRow("nothing given") << QByteArray("{}") << u"<none>"_s << false << qint64(0) << false
                                       << u"<none>"_s << QString() << QString() << QList<qint64>() << false;
        QTest::newRow("marked, the mark not released")
            << QByteArray(R"({"marked": true, "score": null, "revision": "1"})") << u"<none>"_s << false
            << qint64(1) << true << u"<none>"_s << QString() << QString() << QList<qint64>() << false;
        QTest::newRow("a mark of 0 as a number")
            << QByteArray(R"({"score": 0})") << u"<none>"_s << false << qint64(0) << false << u"0"_s
            << QString() << QString() << QList<qint64>() << false;
        QTest::newRow("booleans as texts are false")
            << QByteArray(R"({"late": "true", "marked": "yes", "can_change": 1})") << u"<none>"_s << false
            << qint64(0) << false << u"<none>"_s << QString() << QString() << QList<qint64>() << false;
    }
    void submission() {
        QFETCH(QByteArray, json);
        const Submission s = Submission::read(recordOf(json));
        QTEST(cell(s.submittedAt), "submittedAt");
        QTEST(s.late, "late");
        QTEST(s.revision, "revision");
        QTEST(s.marked, "marked");
        QTEST(cell(s.score), "score");
        QTEST(s.feedback, "feedback");
        QTEST(s.body, "body");
        QTEST(ids(s.files), "files");
        QTEST(s.canChange, "canChange");
    }

    void handInAnswer_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("late");
        QTest::addColumn<bool>("resubmitted");
        QTest::newRow("first hand-in")
            << QByteArray(R"({"late": false, "resubmitted": false})") << false << false;
        QTest::newRow("late and changed")
            << QByteArray(R"({"late": true, "resubmitted": true})") << true << true;
        QTest::newRow("texts are not booleans")
            << QByteArray(R"({"late": "true", "resubmitted": "true"})") << false << false;
        QTest::newRow("nothing said") << QByteArray("{}") << false << false;
    }
    void handInAnswer() {
        QFETCH(QByteArray, json);
        const HandInAnswer answer = HandInAnswer::read(recordOf(json));
        QTEST(answer.late, "late");
        QTEST(answer.resubmitted, "resubmitted");
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestRecordsWork)
#include "test_records_work.moc"
