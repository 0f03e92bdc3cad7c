#include "api/json.h"
#include "records/sign_in.h"
#include "runner/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What a registration's answer says: reviewed or not, the message, and the
// account it signs in with.
class TestRecordsSignIn : public QObject {
    Q_OBJECT
private slots:
    void registration_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("review");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("userName");

        QTest::newRow("a learner, signed in at once")
            << QByteArray(R"({"review": false, "message": "Welcome, Ada.", "token": "t-1",
                 "user": {"id": 3, "name": "Ada Obi"}})")
            << false << u"Welcome, Ada."_s << u"t-1"_s << u"Ada Obi"_s;
        QTest::newRow("a school, sent for review")
            << QByteArray(
                   R"({"review": true, "message": "We will write to you.", "token": "t-2", "user": {}})")
            << true << u"We will write to you."_s << u"t-2"_s << QString();
        // "review" counts only as a true boolean; texts read in their text form.
        QTest::newRow("values of other types")
            << QByteArray(R"({"review": "yes", "message": 12, "token": null, "user": [1]})") << false
            << u"12"_s << QString() << QString();
        QTest::newRow("nothing") << QByteArray("{}") << false << QString() << QString() << QString();
    }
    void registration() {
        QFETCH(QByteArray, answer);
        const Registration read = Registration::read(Record(Json::parse(answer.toStdString())));
        QTEST(read.review, "review");
        QTEST(read.message, "message");
        QTEST(read.token, "token");
        QVERIFY(read.user);
        QTEST(read.user->s("name"), "userName");
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestRecordsSignIn)
#include "test_records_sign_in.moc"
