// orlavi:// addresses: the ones the program has are read into their parts and
// written back the same; anything else, however close, is refused as a whole.

#include "platform/app_link.h"
#include "runner/test_registry.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Lets AppLink travel in a QVariant, which is how the expected column below carries it from the
// data slot to QFETCH. The macro has to stand outside any namespace and come before the first use
// of the type there.
Q_DECLARE_METATYPE(AppLink)

namespace {

// Spells out all six fields of a link for the failure message, with kind as its bare enum number.
QString _describe(const AppLink& link) {
    // Each arg call fills the lowest markers still open: kind takes %1, the three strings take %2
    // to %4, then id and child take %5 and %6. Passing the strings in one call keeps a marker
    // inside one of them from being filled by the next.
    return u"kind %1 page '%2' school '%3' queue '%4' id %5 child %6"_s.arg(int(link.kind))
        .arg(link.page, link.school, link.queue)
        .arg(link.id)
        .arg(link.child);
}

} // namespace

// Qt Test finds the private slots by name and runs each test once per row of the slot with the
// same name plus _data, so a pair has to be renamed together. QFETCH likewise looks a column up by
// the variable's name and type.
class TestAppLink : public QObject {
    Q_OBJECT

private slots:
    // Expected links come from the AppLink factories and not from parse, so a mistake in parsing
    // can't hide in both sides of the comparison.
    void goodAddressesAreRead_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<AppLink>("expected");
        QTest::newRow("page") << u"orlavi://open/page/home"_s << AppLink::toPage(u"home"_s);
        QTest::newRow("page with school") << u"orlavi://open/page/assignments?school=greenfield-academy"_s
                                          << AppLink::toPage(u"assignments"_s, u"greenfield-academy"_s);
        QTest::newRow("calendar with school") << u"orlavi://open/page/calendar?school=st-marys-2"_s
                                              << AppLink::toPage(u"calendar"_s, u"st-marys-2"_s);
        QTest::newRow("console page")
            << u"orlavi://open/page/admin.institutions"_s << AppLink::toPage(u"admin.institutions"_s);
        // Here the slug is part of the page key itself, so the link is built with the key alone
        // and no separate school.
        QTest::newRow("school dashboard") << u"orlavi://open/page/school:greenfield-academy"_s
                                          << AppLink::toPage(u"school:greenfield-academy"_s);
        QTest::newRow("assignment") << u"orlavi://open/assignment/greenfield-academy/42"_s
                                    << AppLink::toAssignment(u"greenfield-academy"_s, 42);
        QTest::newRow("exam") << u"orlavi://open/exam/greenfield-academy/7"_s
                              << AppLink::toExam(u"greenfield-academy"_s, 7);
        QTest::newRow("child") << u"orlavi://open/child/3"_s << AppLink::toChild(3);
        // The child comes first and the invoice second, in the address as in the factory: 3 is the
        // child, 981 the invoice.
        QTest::newRow("invoice") << u"orlavi://open/invoice/3/981"_s << AppLink::toInvoice(3, 981);
        QTest::newRow("school application") << u"orlavi://open/application/institutions/12"_s
                                            << AppLink::toApplication(u"institutions"_s, 12);
        QTest::newRow("educator application") << u"orlavi://open/application/professionals/5"_s
                                              << AppLink::toApplication(u"professionals"_s, 5);
        QTest::newRow("account") << u"orlavi://open/account/1"_s << AppLink::toAccount(1);
        // 2^63 - 1, the top of qint64. The refused row "id past 64 bits" is this number plus one,
        // so the two rows pin the limit from both sides.
        QTest::newRow("largest id") << u"orlavi://open/account/9223372036854775807"_s
                                    << AppLink::toAccount(std::numeric_limits<qint64>::max());
        // A segment is read by its place, not its look: 2024 stays a slug and 1 is the id.
        QTest::newRow("slug of digits") << u"orlavi://open/exam/2024/1"_s << AppLink::toExam(u"2024"_s, 1);
    }

    void goodAddressesAreRead() {
        QFETCH(QString, address);
        QFETCH(AppLink, expected);
        const std::optional<AppLink> link = AppLink::parse(address);
        // QVERIFY2 leaves the slot on failure, so the dereferences below are reached only when
        // parse gave a link.
        QVERIFY2(link, qPrintable(address));
        QVERIFY2(*link == expected, qPrintable(_describe(*link)));
        // Written back in the same form, as "Copy link" and notifications do.
        QCOMPARE(link->toString(), address);
    }

    void hostileAddressesAreRefused_data() {
        QTest::addColumn<QString>("address");
        // A good address, also accepted in the rows above. Rows that append to it are therefore
        // refused for the added part and nothing else.
        const QString assignment = u"orlavi://open/assignment/greenfield-academy/42"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("scheme only") << u"orlavi:"_s;
        QTest::newRow("nothing after open") << u"orlavi://open/"_s;
        QTest::newRow("web address") << u"https://open/assignment/greenfield-academy/42"_s;
        QTest::newRow("file address") << u"file:///etc/passwd"_s;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s;
        QTest::newRow("scheme in capitals") << u"ORLAVI://open/child/3"_s;
        QTest::newRow("scheme prefix") << u"xorlavi://open/child/3"_s;
        QTest::newRow("other host") << u"orlavi://evil.example/child/3"_s;
        QTest::newRow("host with port") << u"orlavi://open:80/child/3"_s;
        QTest::newRow("user in host") << u"orlavi://me@open/child/3"_s;
        QTest::newRow("no slashes") << u"orlavi:open/child/3"_s;
        QTest::newRow("unknown kind") << u"orlavi://open/submit/greenfield-academy/42"_s;
        QTest::newRow("sign-out") << u"orlavi://open/logout"_s;
        QTest::newRow("kind in capitals") << u"orlavi://open/Child/3"_s;
        QTest::newRow("unknown page key") << u"orlavi://open/page/settings"_s;
        QTest::newRow("page key in capitals") << u"orlavi://open/page/Home"_s;
        QTest::newRow("page without key") << u"orlavi://open/page"_s;
        QTest::newRow("school page without slug") << u"orlavi://open/page/school:"_s;
        // A school is allowed only on pages that take one, so a query that suits assignments is
        // refused on home.
        QTest::newRow("school on a page without one") << u"orlavi://open/page/home?school=greenfield"_s;
        QTest::newRow("other query") << u"orlavi://open/page/assignments?page=2"_s;
        QTest::newRow("query after school") << u"orlavi://open/page/assignments?school=a&x=1"_s;
        QTest::newRow("two queries") << u"orlavi://open/page/assignments?school=a?school=b"_s;
        QTest::newRow("empty query") << u"orlavi://open/page/assignments?"_s;
        QTest::newRow("empty school") << u"orlavi://open/page/assignments?school="_s;
        QTest::newRow("query on a record") << assignment + u"?school=other"_s;
        QTest::newRow("fragment") << assignment + u"#hand-in"_s;
        QTest::newRow("parent segment") << u"orlavi://open/assignment/../42"_s;
        QTest::newRow("parent segments after") << assignment + u"/../../submit"_s;
        QTest::newRow("dot segment") << u"orlavi://open/./child/3"_s;
        QTest::newRow("dots in slug") << u"orlavi://open/exam/a..b/1"_s;
        // Percent escapes are refused, not decoded. In the row "encoded letter", %33 stands for
        // the digit 3 and would otherwise pass as child 3.
        QTest::newRow("encoded slash") << u"orlavi://open/assignment/greenfield%2Facademy/42"_s;
        QTest::newRow("encoded slash lower") << u"orlavi://open/assignment/greenfield%2facademy/42"_s;
        QTest::newRow("encoded dots") << u"orlavi://open/assignment/%2e%2e/42"_s;
        QTest::newRow("encoded letter") << u"orlavi://open/child/%33"_s;
        QTest::newRow("backslash") << u"orlavi://open/assignment/greenfield\\academy/42"_s;
        QTest::newRow("extra segment") << assignment + u"/submit"_s;
        QTest::newRow("trailing slash") << assignment + u"/"_s;
        QTest::newRow("double slash") << u"orlavi://open/assignment//42"_s;
        QTest::newRow("missing id") << u"orlavi://open/assignment/greenfield-academy"_s;
        QTest::newRow("slug in capitals") << u"orlavi://open/assignment/Greenfield/42"_s;
        QTest::newRow("slug with underscore") << u"orlavi://open/assignment/green_field/42"_s;
        QTest::newRow("slug with space") << u"orlavi://open/assignment/green field/42"_s;
        QTest::newRow("slug starting with hyphen") << u"orlavi://open/assignment/-rf/42"_s;
        QTest::newRow("slug with accent") << u"orlavi://open/assignment/caf\u00e9/42"_s;
        QTest::newRow("slug with fullwidth digit") << u"orlavi://open/assignment/a\uff11/42"_s;
        // All 101 letters are allowed in a slug, so only the length can refuse it.
        QTest::newRow("long slug") << u"orlavi://open/assignment/"_s + QString(101, u'a') + u"/42"_s;
        // An id has one spelling: plain digits, from 1 up, with no sign or leading zero. Were 03
        // accepted as 3, toString would write a different address from the one read.
        QTest::newRow("id zero") << u"orlavi://open/child/0"_s;
        QTest::newRow("negative id") << u"orlavi://open/child/-3"_s;
        QTest::newRow("signed id") << u"orlavi://open/child/+3"_s;
        QTest::newRow("leading zero") << u"orlavi://open/child/03"_s;
        QTest::newRow("id with letters") << u"orlavi://open/child/3a"_s;
        QTest::newRow("hex id") << u"orlavi://open/child/0x1f"_s;
        QTest::newRow("fractional id") << u"orlavi://open/child/3.0"_s;
        QTest::newRow("id past 64 bits") << u"orlavi://open/account/9223372036854775808"_s;
        QTest::newRow("huge id") << u"orlavi://open/account/"_s + QString(400, u'9');
        // Unicode counts this character as a digit, so a check with QChar::isDigit would let it
        // through; only 0 to 9 may count.
        QTest::newRow("arabic-indic digits") << u"orlavi://open/child/\u0663"_s;
        QTest::newRow("invoice without child") << u"orlavi://open/invoice/981"_s;
        QTest::newRow("invoice with child zero") << u"orlavi://open/invoice/0/981"_s;
        QTest::newRow("unknown queue") << u"orlavi://open/application/users/5"_s;
        // In a regular expression, $ also matches just before a final line break, so a pattern
        // ending that way would accept this row.
        QTest::newRow("new line") << u"orlavi://open/child/3\n"_s;
        QTest::newRow("new line inside") << u"orlavi://open/child/3\nopen /etc/passwd"_s;
        QTest::newRow("carriage return") << u"orlavi://open/child/3\r"_s;
        // Joined from parts because \0 followed by 4 inside one literal would be read as a single
        // octal escape. Text cut at the nul would look like a good child/3.
        QTest::newRow("nul") << u"orlavi://open/child/3"_s + QChar(0) + u"4"_s;
        QTest::newRow("tab") << u"orlavi://open/child/\t3"_s;
        QTest::newRow("leading space") << u" orlavi://open/child/3"_s;
        QTest::newRow("trailing space") << u"orlavi://open/child/3 "_s;
        QTest::newRow("10 kB address") << u"orlavi://open/page/assignments?school="_s + QString(10240, u'a');
        QTest::newRow("10 kB of segments") << u"orlavi://open/child/3"_s + QString(10240, u'/');
    }

    void hostileAddressesAreRefused() {
        QFETCH(QString, address);
        // Cut to 120 characters so that the 10 kB rows don't flood the test log.
        QVERIFY2(!AppLink::parse(address), qPrintable(address.left(120)));
    }

    void pageKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("needsSchool");
        QTest::newRow("home") << u"home"_s << true << false;
        QTest::newRow("assignments") << u"assignments"_s << true << true;
        QTest::newRow("exams") << u"exams"_s << true << true;
        QTest::newRow("live") << u"live"_s << true << true;
        QTest::newRow("calendar") << u"calendar"_s << true << true;
        QTest::newRow("children") << u"children"_s << true << false;
        QTest::newRow("account") << u"account"_s << true << false;
        QTest::newRow("notifications") << u"notifications"_s << true << false;
        QTest::newRow("teaching") << u"teaching"_s << true << false;
        QTest::newRow("admin.professionals") << u"admin.professionals"_s << true << false;
        QTest::newRow("admin.users") << u"admin.users"_s << true << false;
        QTest::newRow("admin.audit") << u"admin.audit"_s << true << false;
        // No school is needed beside this key, since it already names one.
        QTest::newRow("school dashboard") << u"school:greenfield"_s << true << false;
        // Console keys are matched whole: sharing the admin. prefix with known keys isn't enough.
        QTest::newRow("admin.overview is not a key") << u"admin.overview"_s << false << false;
        QTest::newRow("admin alone") << u"admin"_s << false << false;
        QTest::newRow("school with a bad slug") << u"school:Green"_s << false << false;
    }

    void pageKeys() {
        QFETCH(QString, key);
        QFETCH(bool, known);
        QFETCH(bool, needsSchool);
        QCOMPARE(AppLink::isPageKey(key), known);
        QCOMPARE(AppLink::pageNeedsSchool(key), needsSchool);
        // The address carries no school, yet it has to parse for each known key. For assignments,
        // pageNeedsSchool is true and the bare address is still accepted, so a caller can get a
        // link to such a page with no school given.
        QCOMPARE(bool(AppLink::parse(u"orlavi://open/page/"_s + key)), known);
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestAppLink)
#include "test_app_link.moc"
