#include "api/json.h"
#include "records/shell.h"
#include "runner/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Me _me(const char* text) {
    return Me::read(Record(Json::parse(text)));
}

QString _institutions(const Me& me) {
    QStringList out;
    for (const Institution& item : me.institutions)
        out << u"%1/%2/%3/%4/[%5]"_s.arg(item.name, item.slug, item.type, item.status,
                                         item.permissions.join(u','));
    return out.join(u" | "_s);
}

} // namespace

// The user record as the frame reads it: the values the navigation rules and
// the top bar decide from.
class TestRecordsShell : public QObject {
    Q_OBJECT
private slots:
    void me_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("platform");
        QTest::addColumn<QStringList>("personal");
        QTest::addColumn<bool>("childProfile");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("institutions");

        QTest::newRow("a learner in one school")
            << QByteArray(R"({"id": 4, "name": "Ada Obi", "roles": ["learner"], "unread_notifications": 12,
                 "institutions": [{"name": "Greenfield", "slug": "greenfield", "type": "school",
                                   "status": "approved", "permissions": ["inst.learning"]}]})")
            << u"4"_s << u"Ada Obi"_s << QStringList{u"learner"_s} << QStringList() << QStringList() << false
            << qint64(12) << u"Greenfield/greenfield/school/approved/[inst.learning]"_s;
        // Roles and platform permissions are read in their text form; personal
        // permissions, types, statuses and institution permissions only as texts.
        QTest::newRow("values of other types")
            << QByteArray(
                   R"({"id": "u-9", "roles": [7, "teacher"], "platform_permissions": [1.0, "admin.dashboard"],
                 "personal_permissions": [3, "guardian.children"],
                 "institutions": [{"type": 1, "status": true, "permissions": [2, "inst.teaching", null]}]})")
            << u"u-9"_s << QString() << QStringList{u"7"_s, u"teacher"_s}
            << QStringList{u"1.0"_s, u"admin.dashboard"_s} << QStringList{u"guardian.children"_s} << false
            << qint64(0) << u"////[inst.teaching]"_s;
        // A malformed record must not take down the signed-in frame.
        QTest::newRow("lists that are not lists")
            << QByteArray(R"({"id": 1, "roles": "learner", "platform_permissions": {"a": 1},
                 "personal_permissions": 5, "institutions": {"slug": "x"}, "unread_notifications": "many"})")
            << u"1"_s << QString() << QStringList() << QStringList() << QStringList() << false << qint64(0)
            << QString();
        QTest::newRow("a child's profile")
            << QByteArray(
                   R"({"id": 21, "name": "Tolu", "acting_child_profile": true, "guardian_name": "Ngozi"})")
            << u"21"_s << u"Tolu"_s << QStringList() << QStringList() << QStringList() << true << qint64(0)
            << QString();
        QTest::newRow("the empty record")
            << QByteArray("{}") << u"null"_s << QString() << QStringList() << QStringList() << QStringList()
            << false << qint64(0) << QString();
    }
    void me() {
        QFETCH(QByteArray, record);
        const Me me = _me(record.constData());
        QTEST(me.id, "id");
        QTEST(me.name, "name");
        QTEST(me.roles, "roles");
        QTEST(me.platformPermissions, "platform");
        QTEST(me.personalPermissions, "personal");
        QTEST(me.actingChildProfile, "childProfile");
        QTEST(me.unread, "unread");
        QTEST(_institutions(me), "institutions");
    }

    void guardianName() {
        QCOMPARE(_me(R"({"guardian_name": "Ngozi Bello"})").guardianName, u"Ngozi Bello"_s);
        QCOMPARE(_me(R"({"guardian_name": null})").guardianName, std::nullopt);
        QCOMPARE(_me("{}").guardianName, std::nullopt);
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestRecordsShell)
#include "test_records_shell.moc"
