// Numbers from the service at the edges of what JSON can say (the largest and
// smallest 64-bit integers, beyond them, 1e300, "NaN", counts below zero) are
// read whole or as 0, and the figures the program makes from them (sums,
// pages, sizes, the end of a test, shares of a chart) stay sensible instead of
// wrapping round to nonsense.

#include "api/saturating.h"
#include "console/accounts_page.h"
#include "console/admin_overview.h"
#include "dash/chart_geometry.h"
#include "dash/kpi.h"
#include "records/console.h"
#include "runner/test_registry.h"
#include "support/page_fixture.h"
#include "support/record_of.h"
#include "support/visible_text.h"
#include "ui/format.h"
#include "ui/page_stack.h"

#include <QLabel>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The two ends of qint64 are where wrapping and saturating arithmetic part: one more than the
// largest either jumps to the smallest or stays where it is.
constexpr qint64 largest = std::numeric_limits<qint64>::max();
constexpr qint64 smallest = std::numeric_limits<qint64>::min();

// The same two numbers as JSON digits, pasted into answers as they stand. They must match
// `largest` and `smallest`, because the tables pair the text sent with the number expected.
// Passing them through a double would already turn ...807 into ...808.
const QByteArray largestText = "9223372036854775807";
const QByteArray smallestText = "-9223372036854775808";

// The overview's answer with its review queue.
QByteArray _overview(const QByteArray& institutions, const QByteArray& professionals) {
    // Both arguments are pasted in without quotes, so each has to be a complete JSON value: 3, -5
    // and 1e300 all fit.
    return R"({"data": {"range": {"key": "7d", "label": "7 DAYS"}, "kpis": [], "mix": [], "features": [],
        "queue": {"institutions": )" +
           institutions + R"(, "professionals": )" + professionals + R"(, "suspended": 0},
        "can": {}, "review_queue": [], "recent": []}})";
}

} // namespace

// Each `_data` slot fills a table and the slot of the same name runs once for every row. The
// arithmetic, the readers, the file sizes and the ring are called directly. The queue and the
// pager go the whole way: a scripted answer on `server_`, a real page on `stack_`, then the words
// the page shows.
class TestFigures : public QObject, PageFixture {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around every row of a table, not just around every test
    // function, so each row starts from its own setUp.
    void init() { setUp({.window = {1280, 820}}); }
    void cleanup() { tearDown(); }

    // The results are worked out while the table is filled, so the test itself has nothing to do
    // but compare. A wrong operation still fails under its own row name.
    void saturatingArithmetic_data() {
        QTest::addColumn<qint64>("result");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("sum within range") << Saturating::add(40, 2) << qint64(42);
        QTest::newRow("sum past the largest") << Saturating::add(largest, 1) << largest;
        QTest::newRow("largest twice") << Saturating::add(largest, largest) << largest;
        QTest::newRow("sum below the smallest") << Saturating::add(smallest, -1) << smallest;
        // Operands of opposite sign cannot overflow a sum, so this one has to come out exact:
        // 9223372036854775807 - 9223372036854775808 = -1. Clamping as soon as an operand sits at a
        // limit would break it.
        QTest::newRow("largest and smallest") << Saturating::add(largest, smallest) << qint64(-1);
        QTest::newRow("difference past the largest") << Saturating::sub(largest, -5) << largest;
        // The true result, 9223372036854775808, is one too large. Subtracting by adding the
        // negated value would not do here, since the smallest number has no positive counterpart
        // in 64 bits.
        QTest::newRow("the smallest taken away") << Saturating::sub(0, smallest) << largest;
        QTest::newRow("difference below the smallest") << Saturating::sub(smallest, 1) << smallest;
        QTest::newRow("seconds in milliseconds") << Saturating::mul(90, 1000) << qint64(90'000);
        QTest::newRow("largest seconds in milliseconds") << Saturating::mul(largest, 1000) << largest;
        QTest::newRow("smallest seconds in milliseconds") << Saturating::mul(smallest, 1000) << smallest;
        // The sign of the product picks the end to stop at, not the sign of the operands: the
        // smallest times -2 is 2 to the power 64, so it stops at the largest.
        QTest::newRow("two negatives") << Saturating::mul(smallest, -2) << largest;
        // The int is widened again because the columns hold qint64, and Qt Test wants the exact
        // column type in each cell.
        QTest::newRow("to int, too large")
            << qint64(Saturating::toInt(largest)) << qint64(std::numeric_limits<int>::max());
        QTest::newRow("to int, too small")
            << qint64(Saturating::toInt(smallest)) << qint64(std::numeric_limits<int>::min());
    }
    void saturatingArithmetic() {
        QFETCH(qint64, result);
        QFETCH(qint64, expected);
        QCOMPARE(result, expected);
    }

    // The readers keep a 64-bit integer whole and read anything else as 0.
    void readersOfHostileNumbers_data() {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<qint64>("read");
        QTest::newRow("largest") << largestText << largest;
        // A number sent in quotes is read as the number, with every digit kept.
        QTest::newRow("largest as text") << "\"" + largestText + "\"" << largest;
        QTest::newRow("smallest") << smallestText << smallest;
        // Readers and arithmetic treat overflow differently: a number that does not fit is read as
        // 0, while a sum that does not fit stops at the limit.
        QTest::newRow("one past the largest") << QByteArray("9223372036854775808") << qint64(0);
        QTest::newRow("largest unsigned") << QByteArray("18446744073709551615") << qint64(0);
        QTest::newRow("beyond 64 bits") << QByteArray("123456789012345678901234567890") << qint64(0);
        QTest::newRow("1e300") << QByteArray("1e300") << qint64(0);
        QTest::newRow("-1e300") << QByteArray("-1e300") << qint64(0);
        QTest::newRow("NaN as text") << QByteArray("\"NaN\"") << qint64(0);
        QTest::newRow("Infinity as text") << QByteArray("\"Infinity\"") << qint64(0);
        // A fraction is not cut down to 2; anything that is not a whole number counts as
        // unreadable and gives 0.
        QTest::newRow("a fraction") << QByteArray("2.5") << qint64(0);
        // The reader lets a negative count through unchanged. Treating it as none happens later,
        // on the way to the screen, as the rows of waitingForReview show.
        QTest::newRow("a negative count") << QByteArray("-5") << qint64(-5);
    }
    void readersOfHostileNumbers() {
        QFETCH(QByteArray, number);
        QFETCH(qint64, read);
        // The same number goes through two separate readers, the overview's queue and the paging
        // of a list, so that both are held to one rule.
        const AdminOverview o = AdminOverview::read(
            recordOf(R"({"queue": {"institutions": )" + number + R"(, "professionals": 1}})"));
        QCOMPARE(o.waitingInstitutions, read);
        const ListPaging paging =
            ListPaging::read(recordOf(R"({"page": 1, "pages": 2, "total": )" + number + "}"));
        QCOMPARE(paging.total, read);
    }

    // The overview's queue: the sum of the two counts, and each count.
    void waitingForReview_data() {
        QTest::addColumn<QByteArray>("institutions");
        QTest::addColumn<QByteArray>("professionals");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("ordinary") << QByteArray("3") << QByteArray("4")
                                  << QStringList{u"7"_s, u"Waiting for review"_s,
                                                 u"3 schools and organisations"_s, u"4 educators"_s};
        // The sum stops at 9223372036854775807 and the headline shortens it to millions:
        // 9223372036854.78 rounds to 9223372036855M. The two counts below it are written out in
        // full.
        QTest::newRow("largest and one more")
            << largestText << QByteArray("1")
            << QStringList{u"9223372036855M"_s, u"Waiting for review"_s,
                           u"9223372036854775807 schools and organisations"_s, u"1 educators"_s};
        QTest::newRow("largest twice") << largestText << largestText
                                       << QStringList{u"9223372036855M"_s, u"Waiting for review"_s,
                                                      u"9223372036854775807 schools and organisations"_s,
                                                      u"9223372036854775807 educators"_s};
        // The -5 becomes 0 before the sum is made, so the headline says 3 and not -2.
        QTest::newRow("a count below zero is none")
            << QByteArray("-5") << QByteArray("3")
            << QStringList{u"3"_s, u"Waiting for review"_s, u"0 schools and organisations"_s,
                           u"3 educators"_s};
        QTest::newRow("the smallest is none")
            << smallestText << smallestText
            << QStringList{u"0"_s, u"Waiting for review"_s, u"0 schools and organisations"_s,
                           u"0 educators"_s};
        QTest::newRow("1e300 reads 0") << QByteArray("1e300") << QByteArray("2")
                                       << QStringList{u"2"_s, u"Waiting for review"_s,
                                                      u"0 schools and organisations"_s, u"2 educators"_s};
    }
    void waitingForReview() {
        QFETCH(QByteArray, institutions);
        QFETCH(QByteArray, professionals);
        QFETCH(QStringList, texts);
        // The answer has to be in place before the page goes onto the stack, because the page asks
        // for it on its own.
        server_->on("GET", "/api/v1/admin/overview", 200, _overview(institutions, professionals));
        auto* page = new AdminOverviewPage(session_, nullptr);
        stack_->setRoot(page);
        QTRY_VERIFY(page->overview().has_value() && !page->isLoading());
        auto* card = page->findChild<KpiCard*>(u"kpi-waiting"_s);
        QVERIFY(card);
        QCOMPARE(visibleTexts(card), texts);
    }

    // The pager of a console list says where it is in words that make sense.
    void pagerSummary_data() {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("next");
        // The last column says whether there is a page to go on to: 2 is below 5, so "next" is
        // enabled.
        QTest::newRow("ordinary") << QByteArray(R"({"page": 2, "pages": 5, "total": 101})")
                                  << u"101 in all · page 2 of 5"_s << true;
        // Page and page count are equal, so there is nothing after this page and "next" is off,
        // although page + 1 would not even fit in 64 bits.
        QTest::newRow("largest page of the largest")
            << QByteArray(R"({"page": 9223372036854775807, "pages": 9223372036854775807,
                              "total": 9223372036854775807})")
            << u"9223372036854775807 in all · page 9223372036854775807 of 9223372036854775807"_s << false;
        // A page below 1 is shown as page 1 and a total below zero as 0. "Next" follows the
        // corrected page: 1 is below 4.
        QTest::newRow("below zero") << QByteArray(R"({"page": -3, "pages": 4, "total": -5})")
                                    << u"0 in all · page 1 of 4"_s << true;
        QTest::newRow("smallest page")
            << QByteArray(R"({"page": -9223372036854775808, "pages": 2, "total": 1e300})")
            << u"0 in all · page 1 of 2"_s << true;
    }
    void pagerSummary() {
        QFETCH(QByteArray, meta);
        QFETCH(QString, summary);
        QFETCH(bool, next);
        // The list itself stays empty; the pager takes its words from `meta` alone.
        server_->on("GET", "/api/v1/admin/users", 200, R"({"data": [], "meta": )" + meta + "}");
        auto* page = new AccountsPage(session_);
        stack_->setRoot(page);
        QTRY_VERIFY(page->result().has_value());
        auto* shown = page->findChild<QLabel*>(u"pager-summary"_s);
        QVERIFY(shown);
        QCOMPARE(shown->text(), summary);
        auto* nextButton = page->findChild<QWidget*>(u"pager-next"_s);
        QVERIFY(nextButton);
        QCOMPARE(nextButton->isEnabled(), next);
        if (!next)
            return;
        // The next page asked for is the one after the page shown.
        server_->clearRequests();
        QTest::mouseClick(nextButton, Qt::LeftButton);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users"_s).size(), 1);
        const auto query = server_->requestsTo(u"/api/v1/admin/users"_s).first().query;
        // Stays empty when the request carries no page. That converts to 0 and fails the
        // comparison below, where the lowest number expected is 2.
        const QString pageAsked = [&] {
            for (const auto& [key, value] : query)
                if (key == u"page"_s)
                    return value;
            return QString();
        }();
        // The page shown is cut out of the summary: "101 in all · page 2 of 5" gives "2 of 5",
        // then "2", so page 3 must be asked for. With a page of -3 in the answer the summary says
        // 1, and the request must say 2, not -2.
        QCOMPARE(pageAsked.toLongLong(), summary.section(u"page "_s, 1).section(u' ', 0, 0).toLongLong() + 1);
    }

    void fileSizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ordinary") << qint64(2048) << u"2 KB"_s;
        // The largest size divided by 1048576 is a hair under 8796093022208 and rounds up to it at
        // one decimal. MB is still the unit at this size.
        QTest::newRow("largest") << largest << u"8796093022208.0 MB"_s;
        QTest::newRow("below zero reads as nothing") << qint64(-5) << u"0 B"_s;
        QTest::newRow("smallest reads as nothing") << smallest << u"0 B"_s;
    }
    void fileSizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(fileSize(bytes), shown);
    }

    // A ring's total never wraps below zero, so large slices still draw.
    void ringOfLargeSlices() {
        const DonutGeometry::Layout ring =
            DonutGeometry::layout({{u"a"_s, largest}, {u"b"_s, largest}, {u"c"_s, -5}}, 120);
        // Plain 64-bit addition of the two large slices would give -2, and a ring with a total
        // below zero has no sensible shares.
        QCOMPARE(ring.total, largest);
        QVERIFY(!ring.empty);
        // The third slice, -5, takes no part of the ring, rather than a negative share.
        QCOMPARE(ring.shares.value(2), u"0.0%"_s);
    }
};

// The class has Q_OBJECT and lives in a .cpp, so its generated .moc is included at the end.
// Without it the meta-object through which Qt Test finds the slots would be missing.
ORLAVI_TEST_MAIN(TestFigures)
#include "test_figures.moc"
