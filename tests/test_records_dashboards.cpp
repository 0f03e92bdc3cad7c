// Reading the school dashboard's and the teaching page's answers into values:
// the keys, the fallbacks for absent, null and wrongly typed values, and which
// list keys fail the whole answer when they hold something else.

#include "api/json.h"
#include "records/dashboards.h"
#include "runner/test_registry.h"
#include "support/record_of.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The kind and content of a figure's value, as one comparable text.
QString _valueOf(const KpiItem& item) {
    // Each kind of value gets its own prefix, because the number alone would hide the difference:
    // a real 3.0 is printed as "3" by QString::number, so only "real 3" against "whole 3" shows
    // which type the variant holds. get_if returns a null pointer for another type, which lets the
    // checks follow one another without throwing.
    if (const auto* whole = std::get_if<qint64>(&item.value))
        return u"whole "_s + QString::number(*whole);
    if (const auto* real = std::get_if<double>(&item.value))
        return u"real "_s + QString::number(*real);
    if (const auto* text = std::get_if<QString>(&item.value))
        return u"text "_s + *text;
    // Reached when the variant holds none of the three types above, which the rows expect for a
    // value that is absent or null.
    return u"none"_s;
}

// Keeps only the text of each amount, in the order given, so several amounts can be compared with
// one list of strings.
QStringList _texts(const QList<Money>& amounts) {
    QStringList out;
    for (const Money& amount : amounts)
        out << amount.text;
    return out;
}

} // namespace

// Passes JSON answers through the read functions behind the two dashboards, first for the single
// parts and then for the whole answers. A slot ending in _data fills the table for the slot of the
// same name, and Qt Test runs that one once per row. No state is carried from one slot to the
// next. The split matters when a test fails: a part that reads wrongly shows up in its own slot as
// well as in the dashboard that contains it.
class TestRecordsDashboards : public QObject {
    Q_OBJECT
private slots:
    // The value is the one key whose JSON type is kept; the other four are read as texts whatever
    // they hold. The expected value is written with the prefix from _valueOf. A string literal can
    // be streamed into a QString column directly, but a QByteArray column needs the explicit
    // constructor.
    void kpiItem_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("texts"); // key, suffix, label, note
        QTest::newRow("a whole number")
            << QByteArray(R"({"key": "teachers", "value": 1250, "label": "Teachers"})") << "whole 1250"
            << QStringList{u"teachers"_s, u""_s, u"Teachers"_s, u""_s};
        // The point in 3.0 decides the type: the variant holds a double, although its value is
        // whole. The expected text is "real 3" because the printing drops the point, so the prefix
        // carries the check.
        QTest::newRow("3.0 stays a real number")
            << QByteArray(R"({"key": "attendance", "value": 3.0, "suffix": "%"})") << "real 3"
            << QStringList{u"attendance"_s, u"%"_s, u""_s, u""_s};
        QTest::newRow("a fraction")
            << QByteArray(R"({"key": "attendance", "value": 93.5, "suffix": "%", "note": "Marked by 9 am"})")
            << "real 93.5" << QStringList{u"attendance"_s, u"%"_s, u""_s, u"Marked by 9 am"_s};
        // Digits in quotes are not converted here, unlike the counts in the other records, where
        // "6" reads as 6. An integer read of this key would give "whole 12" and fail.
        QTest::newRow("a text, even one of digits, stays text")
            << QByteArray(R"({"key": "classes", "value": "12", "suffix": ""})") << "text 12"
            << QStringList{u"classes"_s, u""_s, u""_s, u""_s};
        // A boolean falls into the text kind, as "true". No other key is sent, so all four texts
        // are empty.
        QTest::newRow("true as its text")
            << QByteArray(R"({"value": true})") << "text true" << QStringList{u""_s, u""_s, u""_s, u""_s};
        // The suffix is read even when there is no value to put it behind, so code that shows a
        // figure has to ask hasValue before it uses the suffix.
        QTest::newRow("absent: no value, the suffix kept for nothing")
            << QByteArray(R"({"key": "attendance", "suffix": "%", "label": "Attendance"})") << "none"
            << QStringList{u"attendance"_s, u"%"_s, u"Attendance"_s, u""_s};
        QTest::newRow("null: no value") << QByteArray(R"({"key": "live", "value": null})") << "none"
                                        << QStringList{u"live"_s, u""_s, u""_s, u""_s};
        // Keys read as text take the number as it was written: 7 gives "7" and 2.0 gives "2.0"
        // with its point.
        QTest::newRow("texts of numbers in the other keys")
            << QByteArray(R"({"key": 7, "value": 1, "label": 2.0, "note": 3})") << "whole 1"
            << QStringList{u"7"_s, u""_s, u"2.0"_s, u"3"_s};
    }
    void kpiItem() {
        QFETCH(QByteArray, item);
        QFETCH(QString, value);
        QFETCH(QStringList, texts);
        const KpiItem read = KpiItem::read(recordOf(item));
        QCOMPARE(_valueOf(read), value);
        // Ties hasValue to the variant: it has to be false exactly when _valueOf finds none of the
        // three types.
        QCOMPARE(read.hasValue(), value != u"none"_s);
        QCOMPARE((QStringList{read.key, read.suffix, read.label, read.note}), texts);
    }

    // A point has a short label, a count under the key "n" and a longer label under "long". The
    // count has to be an integer or the decimal text of one; otherwise it reads 0 and the point
    // itself is kept.
    void chartPoint_data() {
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("longLabel");
        QTest::newRow("as sent") << QByteArray(R"({"label": "4", "n": 12, "long": "Tue 4 Mar"})") << "4"
                                 << qint64(12) << "Tue 4 Mar";
        QTest::newRow("a count as text, a label as a number")
            << QByteArray(R"({"label": 5, "n": "6", "long": "Wed 5 Mar"})") << "5" << qint64(6)
            << "Wed 5 Mar";
        // 2.5 is not rounded to 2 or 3 but gives 0. The absent long label reads as an empty text.
        QTest::newRow("a count that is no whole number")
            << QByteArray(R"({"label": "6", "n": 2.5})") << "6" << qint64(0) << "";
        QTest::newRow("a count of words") << QByteArray(R"({"n": "many"})") << "" << qint64(0) << "";
    }
    void chartPoint() {
        QFETCH(QByteArray, point);
        QFETCH(QString, label);
        QFETCH(qint64, value);
        QFETCH(QString, longLabel);
        // Compares the whole point at once through its equality operator. The braces fill the
        // fields in the order label, count, long label, and the extra parentheses keep their
        // commas from splitting the macro's arguments.
        QCOMPARE(ChartPoint::read(recordOf(point)), (ChartPoint{label, value, longLabel}));
    }

    // The fee collection, with the share collected as the service sent it.
    void feeCollection_data() {
        QTest::addColumn<QByteArray>("fees");
        QTest::addColumn<bool>("collected");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("percentText");
        // The shared part has no braces of its own, so each row adds the opening one, its
        // percentage and the closing one. The percentage starts with a comma for that reason, and
        // the row without one closes the map directly.
        const QByteArray rest = R"("term": "Second term", "billed": {"text": "₦4,500,000"})";
        QTest::newRow("a whole number")
            << "{" + rest + R"(, "percent_collected": 72})" << true << 72.0 << "72";
        QTest::newRow("a fraction") << "{" + rest + R"(, "percent_collected": 72.5})" << true << 72.5
                                    << "72.5";
        QTest::newRow("3.0 keeps its point")
            << "{" + rest + R"(, "percent_collected": 3.0})" << true << 3.0 << "3.0";
        // The number and its text are kept side by side: " 72 " is parsed to 72.0 with the spaces
        // ignored, while the text keeps both spaces. The same pairing holds for 3.0, whose text
        // keeps the point.
        QTest::newRow("a text of a number, kept as written")
            << "{" + rest + R"(, "percent_collected": " 72 "})" << true << 72.0 << " 72 ";
        // A text that is no number leaves the share out altogether, rather than reading as 0
        // percent. The 0.0 and the empty text in this row are fillers that the test does not
        // compare.
        QTest::newRow("a text of words: no invoices")
            << "{" + rest + R"(, "percent_collected": "most"})" << false << 0.0 << "";
        QTest::newRow("absent: no invoices") << "{" + rest + "}" << false << 0.0 << "";
        QTest::newRow("null: no invoices")
            << "{" + rest + R"(, "percent_collected": null})" << false << 0.0 << "";
        // A boolean is not taken as a number, so true does not become 1 percent but leaves the
        // share out.
        QTest::newRow("true: no invoices")
            << "{" + rest + R"(, "percent_collected": true})" << false << 0.0 << "";
    }
    void feeCollection() {
        QFETCH(QByteArray, fees);
        QFETCH(bool, collected);
        QFETCH(double, percent);
        QFETCH(QString, percentText);
        const FeeCollection read = FeeCollection::read(recordOf(fees));
        QCOMPARE(read.term, u"Second term"_s);
        QCOMPARE(read.billed.text, u"₦4,500,000"_s);
        QCOMPARE(read.collected.has_value(), collected);
        // The share is optional, and its two parts may be read only when it is there. The
        // comparison above has already stopped the test if presence and expectation differ.
        if (collected) {
            QCOMPARE(read.collected->percent, percent);
            QCOMPARE(read.collected->text, percentText);
        }
    }

    // Covers the rest of the fee record: the three counts, the three amounts and the number of
    // classes. No row sends a percentage, which is why the test can require at its end that no
    // share was read.
    void feeCounts_data() {
        QTest::addColumn<QByteArray>("fees");
        QTest::addColumn<QList<qint64>>("counts"); // paid in full, invoices, overdue
        QTest::addColumn<QStringList>("amounts");  // billed, paid, outstanding
        QTest::addColumn<int>("classes");
        // Counts may come as integers or as decimal texts, so 40 and "55" are both read. Two maps
        // under "by_class" give two entries; what such an entry holds is checked by classFees.
        QTest::newRow("everything") << QByteArray(R"({"billed": {"text": "₦4,500,000"},
                "paid": {"text": "₦3,240,000"}, "outstanding": {"text": "₦1,260,000"},
                "paid_in_full": 40, "invoices": "55", "overdue": 3,
                "by_class": [{"class": "JSS 2 Gold"}, {"class": "JSS 3 Blue"}]})")
                                    << QList<qint64>{40, 55, 3}
                                    << QStringList{u"₦4,500,000"_s, u"₦3,240,000"_s, u"₦1,260,000"_s} << 2;
        // An amount has to be a map with a "text" key. A bare text and a null both give an empty
        // amount instead of failing, and "forty" gives 0. The absent counts, the absent amount and
        // the absent class list fall back in the same way.
        QTest::newRow("amounts that are no maps read empty")
            << QByteArray(R"({"billed": "₦4,500,000", "paid": null, "paid_in_full": "forty"})")
            << QList<qint64>{0, 0, 0} << QStringList{u""_s, u""_s, u""_s} << 0;
        QTest::newRow("by class null: none") << QByteArray(R"({"by_class": null})") << QList<qint64>{0, 0, 0}
                                             << QStringList{u""_s, u""_s, u""_s} << 0;
    }
    void feeCounts() {
        QFETCH(QByteArray, fees);
        QFETCH(QList<qint64>, counts);
        QFETCH(QStringList, amounts);
        QFETCH(int, classes);
        const FeeCollection read = FeeCollection::read(recordOf(fees));
        QCOMPARE((QList<qint64>{read.paidInFull, read.invoices, read.overdue}), counts);
        // The three amounts are passed in the order billed, paid, outstanding, which the rows have
        // to follow; their texts say nothing about which is which.
        QCOMPARE(_texts({read.billed, read.paid, read.outstanding}), amounts);
        QCOMPARE(read.byClass.size(), classes);
        QVERIFY(!read.collected);
    }

    void classFees_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QStringList>("texts"); // class, paid, billed
        QTest::addColumn<qint64>("owing");
        QTest::newRow("as sent") << QByteArray(R"({"class": "JSS 2 Gold", "paid": {"text": "₦900,000"},
                                        "billed": {"text": "₦1,200,000"}, "owing": 4})")
                                 << QStringList{u"JSS 2 Gold"_s, u"₦900,000"_s, u"₦1,200,000"_s} << qint64(4);
        QTest::newRow("owing as text") << QByteArray(R"({"class": "JSS 3 Blue", "owing": "12"})")
                                       << QStringList{u"JSS 3 Blue"_s, u""_s, u""_s} << qint64(12);
        // Neither amount yields a text: "₦0" is not a map, and the map {"amount": 5} has no "text"
        // key. The row fixes that the read does not make up a text from the number 5.
        QTest::newRow("owing of words, amounts as bare texts")
            << QByteArray(R"({"paid": "₦0", "billed": {"amount": 5}, "owing": "some"})")
            << QStringList{u""_s, u""_s, u""_s} << qint64(0);
    }
    void classFees() {
        QFETCH(QByteArray, item);
        QFETCH(QStringList, texts);
        QFETCH(qint64, owing);
        const ClassFees read = ClassFees::read(recordOf(item));
        QCOMPARE((QStringList{read.className, read.paid.text, read.billed.text}), texts);
        QCOMPARE(read.owing, owing);
    }

    // The teacher comes from the key "class_teacher", and a missing or null one reads as an empty
    // text and not as an absent value, so code using it has to test for emptiness.
    void schoolClass_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<qint64>("students");
        QTest::newRow("as sent")
            << QByteArray(R"({"name": "JSS 2 Gold", "class_teacher": "Daniel Eze", "students": 30})")
            << "JSS 2 Gold"
            << "Daniel Eze" << qint64(30);
        QTest::newRow("students as text, no teacher")
            << QByteArray(R"({"name": "JSS 3 Blue", "students": "15"})") << "JSS 3 Blue"
            << "" << qint64(15);
        QTest::newRow("students of words")
            << QByteArray(R"({"name": "B", "class_teacher": null, "students": "none"})") << "B"
            << "" << qint64(0);
    }
    void schoolClass() {
        QFETCH(QByteArray, item);
        QFETCH(QString, name);
        QFETCH(QString, teacher);
        QFETCH(qint64, students);
        const SchoolClass read = SchoolClass::read(recordOf(item));
        QCOMPARE(read.name, name);
        QCOMPARE(read.classTeacher, teacher);
        QCOMPARE(read.students, students);
    }

    // The actor and the time treat a missing value differently: the actor becomes an empty text,
    // while the time is optional and becomes "(none)" in the comparison. The audit entries of the
    // console, by contrast, keep a missing actor as no value.
    void activityEntry_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("createdAt"); // "(none)" for none
        QTest::newRow("as sent")
            << QByteArray(
                   R"({"label": "Invoice paid", "actor": "Ngozi Bello", "created_at": "2025-04-09T07:00:00"})")
            << "Invoice paid"
            << "Ngozi Bello"
            << "2025-04-09T07:00:00";
        QTest::newRow("the system, no time")
            << QByteArray(R"({"label": "Term opened", "actor": null})") << "Term opened"
            << ""
            << "(none)";
        QTest::newRow("a null time") << QByteArray(R"({"label": "x", "created_at": null})") << "x"
                                     << ""
                                     << "(none)";
    }
    void activityEntry() {
        QFETCH(QByteArray, item);
        QFETCH(QString, label);
        QFETCH(QString, actor);
        QFETCH(QString, createdAt);
        const ActivityEntry read = ActivityEntry::read(recordOf(item));
        QCOMPARE(read.label, label);
        QCOMPARE(read.actor, actor);
        // value_or supplies the marker only for an empty optional, so a time that was sent as an
        // empty text would still compare as "" and not as "(none)".
        QCOMPARE(read.createdAt.value_or(u"(none)"_s), createdAt);
    }

    // Checks the parts of the school answer that may be missing or switched off. Optional parts
    // are turned into plain values for the table: -1 for no open alerts, an empty text for no
    // staff figures and a boolean for the presence of fees.
    void schoolDashboard_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<qint64>("openAlerts"); // -1 for none
        QTest::addColumn<QString>("staff");     // "in / total", "" for none
        QTest::addColumn<bool>("canManageMembers");
        QTest::addColumn<bool>("fees");
        QTest::newRow("an application")
            << QByteArray(
                   R"({"pending": true, "school": {"name": "Palmgrove Academy", "status": "info_requested",
                              "decision_reason": "Please add your CAC certificate."}})")
            << true << qint64(-1) << "" << false << false;
        // Both flags need the JSON boolean true. The text "true" leaves pending off and grants no
        // right to manage members.
        QTest::newRow("pending only as the boolean true")
            << QByteArray(R"({"pending": "true", "can": {"members": "true"}})") << false << qint64(-1) << ""
            << false << false;
        // The staff total comes as the text "24" and reads as 24, giving "18 / 24". A fee map with
        // nothing but a term is enough for the fees to be there.
        QTest::newRow("everything there")
            << QByteArray(R"({"open_alerts": 2, "staff_attendance": {"clocked_in_today": 18, "total": "24"},
                              "pending_invites": 3, "can": {"members": true}, "fees": {"term": "T"}})")
            << false << qint64(2) << "18 / 24" << true << true;
        // Zero has to stay apart from no figure: the optional holds 0, which the table shows as 0,
        // while an absent or null key gives -1.
        QTest::newRow("no open alerts is a figure of its own")
            << QByteArray(R"({"open_alerts": 0})") << false << qint64(0) << "" << false << false;
        QTest::newRow("open alerts as text")
            << QByteArray(R"({"open_alerts": "5"})") << false << qint64(5) << "" << false << false;
        QTest::newRow("null open alerts count as none")
            << QByteArray(R"({"open_alerts": null})") << false << qint64(-1) << "" << false << false;
        // A list, a text and a boolean stand where maps are expected. The optional parts are then
        // absent and the right is off, without a failure; a wrong type in a list key is what fails
        // the answer, as listKeys shows.
        QTest::newRow("staff and fees that are no maps")
            << QByteArray(R"({"staff_attendance": [18, 24], "fees": "none", "can": true})") << false
            << qint64(-1) << "" << false << false;
        // An empty map is present, so the staff figures exist with both counts at 0. That gives "0
        // / 0", where a missing map gives an empty text.
        QTest::newRow("an empty staff map still shows")
            << QByteArray(R"({"staff_attendance": {}})") << false << qint64(-1) << "0 / 0" << false << false;
    }
    void schoolDashboard() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, pending);
        QFETCH(qint64, openAlerts);
        QFETCH(QString, staff);
        QFETCH(bool, canManageMembers);
        QFETCH(bool, fees);
        const SchoolDashboard read = SchoolDashboard::read(recordOf(answer));
        QCOMPARE(read.pending, pending);
        QCOMPARE(read.openAlerts.value_or(-1), openAlerts);
        // The two counts are read through the optional only after it has been tested, and the
        // separator has to match the one written in the rows.
        QCOMPARE(read.staff ? QString::number(read.staff->clockedInToday) + u" / "_s +
                                  QString::number(read.staff->total)
                            : QString(),
                 staff);
        QCOMPARE(read.canManageMembers, canManageMembers);
        QCOMPARE(read.fees.has_value(), fees);
    }

    // Reads one full school answer and checks that each part lands in its own field, which the
    // table above does not cover, then reads an answer whose "school" and "activity" are not maps.
    void schoolAndLists() {
        // "\/" is JSON's "/": two slashes in a raw string read as a comment to moc.
        const SchoolDashboard read = SchoolDashboard::read(recordOf(R"({
            "school": {"name": "Greenfield Academy", "status": "approved", "session": "2024/2025", "term": "Second term"},
            "web_url": "https:\/\/learn.example.org/i/greenfield/manage",
            "kpis": [{"key": "students", "value": 420}, {"key": "attendance"}],
            "activity": {"submissions": [{"label": "1", "n": 4, "long": "Tue 1 Apr"}], "tests": null},
            "classes": [{"name": "JSS 2 Gold"}],
            "live": [{"id": 3, "title": "Algebra", "status": "scheduled"}],
            "recent": [{"label": "Invoice paid"}, {"label": "Term opened"}]})"));
        QCOMPARE(
            (QStringList{read.school.name, read.school.status, read.school.session, read.school.term,
                         read.school.decisionReason}),
            (QStringList{u"Greenfield Academy"_s, u"approved"_s, u"2024/2025"_s, u"Second term"_s, u""_s}));
        QCOMPARE(read.webUrl, u"https://learn.example.org/i/greenfield/manage"_s);
        QCOMPARE(read.kpis.size(), 2);
        // The nested series goes through the same point type as chartPoint: label "1", count 4 and
        // the long label. The null "tests" beside it counts as an empty series.
        QCOMPARE(read.submissions, (QList<ChartPoint>{{u"1"_s, 4, u"Tue 1 Apr"_s}}));
        QVERIFY(read.tests.isEmpty());
        // The fields live and liveClasses are easy to mix up. The list under the top-level key
        // "live" fills liveClasses with one class, and the field live stays empty for this answer.
        QVERIFY(read.live.isEmpty());
        QCOMPARE(read.classes.size(), 1);
        QCOMPARE(read.liveClasses.size(), 1);
        QCOMPARE(read.liveClasses.first().title, u"Algebra"_s);
        QCOMPARE(read.recent.size(), 2);

        // A text in place of the school and a number in place of the activity read as empty maps,
        // so the name and the submissions are empty and nothing throws. The absent lists are empty
        // as well.
        const SchoolDashboard empty =
            SchoolDashboard::read(recordOf(R"({"school": "Greenfield", "activity": 3})"));
        QVERIFY(empty.school.name.isEmpty());
        QVERIFY(empty.kpis.isEmpty() && empty.classes.isEmpty() && empty.liveClasses.isEmpty());
        QVERIFY(empty.submissions.isEmpty() && empty.recent.isEmpty());
    }

    // A list key that holds something else fails the whole answer, so the page
    // shows a failed load rather than half of itself; null counts as an empty list.
    void listKeys_data() {
        // The teaching column picks which of the two dashboards reads the answer. An answer here
        // holds little besides the list key in question, so a failure points at that key.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("teaching");
        QTest::addColumn<bool>("fails");
        QTest::newRow("school: classes as a map")
            << QByteArray(R"({"classes": {"name": "A"}})") << false << true;
        QTest::newRow("school: kpis as text") << QByteArray(R"({"kpis": "none"})") << false << true;
        QTest::newRow("school: live as a number") << QByteArray(R"({"live": 3})") << false << true;
        QTest::newRow("school: recent as a map") << QByteArray(R"({"recent": {}})") << false << true;
        // The rule also reaches nested lists: a wrong type inside "activity", or inside "fees" in
        // the next row, fails the whole dashboard although the map around it is fine.
        QTest::newRow("school: a series as a map")
            << QByteArray(R"({"activity": {"tests": {"label": "1"}}})") << false << true;
        QTest::newRow("school: fees by class as text")
            << QByteArray(R"({"fees": {"by_class": "x"}})") << false << true;
        // Null is sent for several lists at once, nested ones included, and the read has to
        // succeed. A check that only accepted an absent key would fail here.
        QTest::newRow("school: every list null")
            << QByteArray(R"({"kpis": null, "classes": null, "live": null, "recent": null,
                              "activity": {"submissions": null}, "fees": {"by_class": null}})")
            << false << false;
        QTest::newRow("teaching: schools as a map")
            << QByteArray(R"({"schools": {"name": "A"}})") << true << true;
        QTest::newRow("teaching: to mark as text") << QByteArray(R"({"to_mark": "none"})") << true << true;
        QTest::newRow("teaching: classes as a number") << QByteArray(R"({"classes": 2})") << true << true;
        QTest::newRow("teaching: kpis as a map") << QByteArray(R"({"kpis": {}})") << true << true;
        QTest::newRow("teaching: live as text") << QByteArray(R"({"live": "soon"})") << true << true;
        // The drafts are the exception: a map under "recent" inside "ai" leaves no drafts, but the
        // teaching page still loads. Reading this key like the other lists would turn the row into
        // a failure.
        QTest::newRow("teaching: drafts as a map are left out")
            << QByteArray(R"({"ai": {"recent": {"id": 1}}})") << true << false;
    }
    void listKeys() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, teaching);
        QFETCH(bool, fails);
        // The outcome is kept in a flag because the same code serves rows that must throw and rows
        // that must not. Only JsonTypeError is caught, so an exception of another type leaves the
        // slot instead of passing as the expected failure.
        bool failed = false;
        try {
            if (teaching)
                TeachingDashboard::read(recordOf(answer));
            else
                SchoolDashboard::read(recordOf(answer));
        } catch (const JsonTypeError&) {
            failed = true;
        }
        QCOMPARE(failed, fails);
    }

    // Three of the keys are texts, three are counts and the id is a number. The class arrives
    // under the key "class", a reserved word in C++, and is read into className.
    void workToMark_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QStringList>("texts");    // school slug, title, class
        QTest::addColumn<QList<qint64>>("counts"); // submitted, students, waiting
        QTest::newRow("as sent") << QByteArray(R"({"id": 41, "school_slug": "greenfield", "title": "Essay",
                                        "class": "7B", "submitted": 12, "students": 30, "waiting": 5})")
                                 << qint64(41) << QStringList{u"greenfield"_s, u"Essay"_s, u"7B"_s}
                                 << QList<qint64>{12, 30, 5};
        // The counts are independent of one another: "3" and "2" are read, while "x" gives 0 for
        // the students alone. The slug is handed on as it was sent, dots and slashes included, so
        // the read does no checking of its format.
        QTest::newRow("numbers as text, one of words")
            << QByteArray(R"({"id": "42", "school_slug": "a/../b", "title": "Lab", "class": "8A",
                              "submitted": "3", "students": "x", "waiting": "2"})")
            << qint64(42) << QStringList{u"a/../b"_s, u"Lab"_s, u"8A"_s} << QList<qint64>{3, 0, 2};
        QTest::newRow("nothing") << QByteArray("{}") << qint64(0) << QStringList{u""_s, u""_s, u""_s}
                                 << QList<qint64>{0, 0, 0};
    }
    void workToMark() {
        QFETCH(QByteArray, item);
        QFETCH(qint64, id);
        QFETCH(QStringList, texts);
        QFETCH(QList<qint64>, counts);
        const WorkToMark read = WorkToMark::read(recordOf(item));
        QCOMPARE(read.id, id);
        QCOMPARE((QStringList{read.schoolSlug, read.title, read.className}), texts);
        QCOMPARE((QList<qint64>{read.submitted, read.students, read.waiting}), counts);
    }

    // Differs from schoolClass in its second text, which is the school and not the class teacher.
    // The count again accepts the decimal text "15", and a missing school reads as an empty text.
    void teachingClass_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("school");
        QTest::addColumn<qint64>("students");
        QTest::newRow("as sent") << QByteArray(
                                        R"({"name": "JSS 2 Gold", "school": "Greenfield", "students": 30})")
                                 << "JSS 2 Gold"
                                 << "Greenfield" << qint64(30);
        QTest::newRow("students as text, no school")
            << QByteArray(R"({"name": "JSS 3 Blue", "students": "15"})") << "JSS 3 Blue"
            << "" << qint64(15);
    }
    void teachingClass() {
        QFETCH(QByteArray, item);
        QFETCH(QString, name);
        QFETCH(QString, school);
        QFETCH(qint64, students);
        const TeachingClass read = TeachingClass::read(recordOf(item));
        QCOMPARE(read.name, name);
        QCOMPARE(read.school, school);
        QCOMPARE(read.students, students);
    }

    // The table covers the id, the kind, the optional time and the reviewed flag; the titles are
    // compared in teachingDashboard. The kind is passed on as the word that was sent.
    void aiDraft_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("createdAt"); // "(none)" for none
        QTest::addColumn<bool>("reviewed");
        QTest::newRow("reviewed") << QByteArray(R"({"id": 7, "title": "Plan", "kind": "lesson_plan",
                                         "created_at": "2025-04-07T15:00:00", "reviewed": true})")
                                  << qint64(7) << "lesson_plan"
                                  << "2025-04-07T15:00:00" << true;
        QTest::newRow("reviewed only as the boolean true")
            << QByteArray(R"({"id": "8", "kind": "quiz", "reviewed": "true"})") << qint64(8) << "quiz"
            << "(none)" << false;
        // The number 1 is as little a true as the text "true" in the row above. The null time
        // gives no value, like an absent one.
        QTest::newRow("reviewed 1 is not true")
            << QByteArray(R"({"id": 9, "reviewed": 1, "created_at": null})") << qint64(9) << ""
            << "(none)" << false;
    }
    void aiDraft() {
        QFETCH(QByteArray, item);
        QFETCH(qint64, id);
        QFETCH(QString, kind);
        QFETCH(QString, createdAt);
        QFETCH(bool, reviewed);
        const AiDraft read = AiDraft::read(recordOf(item));
        QCOMPARE(read.id, id);
        QCOMPARE(read.kind, kind);
        QCOMPARE(read.createdAt.value_or(u"(none)"_s), createdAt);
        QCOMPARE(read.reviewed, reviewed);
    }

    // Schools are reduced to their names and drafts to their titles, each in the order sent, so a
    // row can show which items were kept and which were dropped.
    void teachingDashboard_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("schools");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QStringList>("drafts"); // titles
        QTest::newRow("two schools, the assistant with drafts")
            << QByteArray(R"({"schools": [{"name": "Greenfield Academy"}, {"name": "Harmattan Hills"}],
                              "ai": {"available": true, "recent": [{"id": 7, "title": "Plan"}, {"id": 8, "title": "Quiz"}]}})")
            << QStringList{u"Greenfield Academy"_s, u"Harmattan Hills"_s} << true
            << QStringList{u"Plan"_s, u"Quiz"_s};
        // A null "ai" acts like an empty map: the assistant is off and there are no drafts.
        QTest::newRow("no ai map") << QByteArray(R"({"schools": [], "ai": null})") << QStringList{} << false
                                   << QStringList{};
        QTest::newRow("available only as the boolean true")
            << QByteArray(R"({"ai": {"available": "yes"}})") << QStringList{} << false << QStringList{};
        // Items that are not maps are skipped one at a time: of 3, "x", null and one map, the map
        // alone becomes a draft, and the list as a whole stays usable.
        QTest::newRow("only the map items of the drafts")
            << QByteArray(
                   R"({"ai": {"available": true, "recent": [3, "x", null, {"id": 1, "title": "Notes"}]}})")
            << QStringList{} << true << QStringList{u"Notes"_s};
        QTest::newRow("drafts that are no list")
            << QByteArray(R"({"ai": {"recent": "Plan"}})") << QStringList{} << false << QStringList{};
        // A map without a name still counts as a school, with an empty name, while the text and
        // the number are dropped. The three items therefore give one entry, so the number of names
        // can be smaller than the number of items sent.
        QTest::newRow("a school without a name; items that are no maps left out")
            << QByteArray(R"({"schools": [{"slug": "x"}, "y", 3]})") << QStringList{u""_s} << false
            << QStringList{};
    }
    void teachingDashboard() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, schools);
        QFETCH(bool, available);
        QFETCH(QStringList, drafts);
        const TeachingDashboard read = TeachingDashboard::read(recordOf(answer));
        QCOMPARE(read.schools, schools);
        QCOMPARE(read.assistantAvailable, available);
        // The titles are gathered in reading order first, so one comparison checks how many drafts
        // there are, their order and their text.
        QStringList titles;
        for (const AiDraft& draft : read.drafts)
            titles << draft.title;
        QCOMPARE(titles, drafts);
    }

    // Fills the four lists that teachingDashboard leaves out and checks that each key reaches its
    // own field. The word to_mark appears twice in the answer: as the key of a figure and as the
    // name of the list with one piece of work.
    void teachingLists() {
        const TeachingDashboard read = TeachingDashboard::read(recordOf(R"({
            "kpis": [{"key": "to_mark", "value": 5}],
            "to_mark": [{"id": 41, "title": "Essay"}],
            "classes": [{"name": "A"}, {"name": "B"}],
            "live": [{"id": 1, "title": "A", "status": "scheduled"}, {"id": 2, "title": "B", "status": "live", "can_join": true}]})"));
        QCOMPARE(read.kpis.size(), 1);
        QCOMPARE(read.kpis.first().key, u"to_mark"_s);
        QCOMPARE(read.toMark.size(), 1);
        QCOMPARE(read.classes.size(), 2);
        QCOMPARE(read.live.size(), 2);
        // The second class carries the status "live" and a true "can_join", and both have to come
        // through. The size check above has to stay first, since at(1) needs two items.
        QVERIFY(read.live.at(1).isLive() && read.live.at(1).canJoin);
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestRecordsDashboards)
#include "test_records_dashboards.moc"
