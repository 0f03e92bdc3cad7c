/*
 * Feeds small JSON records to the readers of the family and account types and compares what they
 * read with the expected text. Qt Test pairs each slot with the slot of the same name ending in
 * _data, so both must be renamed together. A row's JSON is parsed into a Record, read into its
 * type, and the fields are joined with bars in the order noted beside the column. Across the
 * types, texts fall back to empty, ids to 0, flags to false and optional texts to no value, while
 * a list key of the wrong shape throws JsonTypeError. Nested types such as work items and fees are
 * reached through the record that holds them.
 */
#include "api/api.h"
#include "api/json.h"
#include "records/family.h"
#include "runner/test_registry.h"
#include "session/session.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The family and account answers as their pages read them: every key, text
// form, fallback and failure of a list key that holds something else.
class TestRecordsFamily : public QObject {
    Q_OBJECT

    static Record _record(const QByteArray& text) { return Record(Json::parse(text.toStdString())); }
    static QString _maybe(const std::optional<QString>& text) { return text ? *text : u"<none>"_s; }
    // A cleared flag still prints a dash, so a flag that is wrongly off shows up in the joined
    // text and does not look like an empty field.
    static QString _flag(bool set, const char* name) { return set ? QString::fromLatin1(name) : u"-"_s; }
    // A record's fields in one text, compared at once.
    static QString _fields(const QStringList& fields) { return fields.join(u'|'); }

private slots:
    void money_data() {
        QTest::addColumn<QByteArray>("record"); // {"amount": ...}
        QTest::addColumn<QString>("text");
        QTest::newRow("the service's text")
            << QByteArray(R"({"amount": {"text": "₦45,000.00", "value": 45000}})") << u"₦45,000.00"_s;
        // The number keeps the form it has in the JSON, so 3.0 reads "3.0" and not "3". The same
        // holds for the other text fields fed with numbers in the rows further down.
        QTest::newRow("a number as text keeps its form")
            << QByteArray(R"({"amount": {"text": 3.0}})") << u"3.0"_s;
        // A bare 120 is not turned into "120", because an amount's text is taken from inside a
        // map. QString() compares equal to any empty text, so this row and the next two accept a
        // null or an empty string alike.
        QTest::newRow("not a map reads empty") << QByteArray(R"({"amount": 120})") << QString();
        QTest::newRow("null") << QByteArray(R"({"amount": null})") << QString();
        QTest::newRow("absent") << QByteArray("{}") << QString();
    }
    void money() {
        QFETCH(QByteArray, record);
        // The value under the key is handed over whatever its shape, so the same call covers a
        // map, a number, null and a missing key, and none of them may throw.
        QTEST(Money::read(_record(record).value("amount")).text, "text");
    }

    void childSummary_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("fields"); // id|name|relationship|level|class year|PIN|own login
        QTest::newRow("a child with a PIN and no login of its own")
            << QByteArray(R"({"id": 7, "name": "Ada Obi", "relationship": "Daughter", "level": "Secondary",
                 "class_year": "Year 9", "has_pin": true, "own_login": false})")
            << u"7|Ada Obi|Daughter|Secondary|Year 9|pin|-"_s;
        // Both flags are set at once here, so neither is worked out from the other. The five bars
        // after the 8 enclose four empty texts: name, relationship, level and class year are
        // absent from the record.
        QTest::newRow("a login of its own")
            << QByteArray(R"({"id": 8, "has_pin": true, "own_login": true})") << u"8|||||pin|login"_s;
        // Only a JSON true sets a flag. The text "true" and the number 1 both leave it off and
        // raise no error, so a service that changes the type of a flag silently clears it.
        QTest::newRow("flags given as text or number do not count")
            << QByteArray(R"({"id": 7, "has_pin": "true", "own_login": 1})") << u"7|||||-|-"_s;
        // The relationship is absent, which gives the empty field between 12 and 3. The class year
        // 9.0 stays "9.0".
        QTest::newRow("numbers in their text form")
            << QByteArray(R"({"id": 7, "name": 12, "level": 3, "class_year": 9.0})") << u"7|12||3|9.0|-|-"_s;
        QTest::newRow("null and absent texts read empty")
            << QByteArray(R"({"id": null, "name": null, "relationship": null})") << u"0|||||-|-"_s;
    }
    void childSummary() {
        QFETCH(QByteArray, record);
        const ChildSummary child = ChildSummary::read(_record(record));
        QTEST(_fields({QString::number(child.id), child.name, child.relationship, child.level,
                       child.classYear, _flag(child.hasPin, "pin"), _flag(child.ownLogin, "login")}),
              "fields");
        // The same child as the profile "Open profile" opens.
        const ChildProfile profile = child.profile();
        // The expected side is built from the child just read and not from a column, so each row
        // above also checks the conversion. For the row of nulls both sides come out as "0||".
        QCOMPARE(_fields({QString::number(profile.id), profile.name, profile.level}),
                 _fields({QString::number(child.id), child.name, child.level}));
    }

    void childProfile_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("fields"); // id|name|level
        QTest::newRow("a profile") << QByteArray(R"({"id": 7, "name": "Ada", "level": "Year 9"})")
                                   << u"7|Ada|Year 9"_s;
        QTest::newRow("no level") << QByteArray(R"({"id": 8, "name": "Ben"})") << u"8|Ben|"_s;
        // An id sent as the text "9" is accepted as the number 9, while the null name beside it
        // reads empty.
        QTest::newRow("an id in its text form") << QByteArray(R"({"id": "9", "name": null})") << u"9||"_s;
        // Ids are stricter than texts: 9.0 has a fraction part in its JSON form, so the id falls
        // back to 0, although the same value in a text field would read "9.0". The level 2 shows
        // that the rest of the record is still read.
        QTest::newRow("an id that is not a whole number reads 0")
            << QByteArray(R"({"id": 9.0, "level": 2})") << u"0||2"_s;
    }
    void childProfile() {
        QFETCH(QByteArray, record);
        const ChildProfile profile = ChildProfile::read(_record(record));
        QTEST(_fields({QString::number(profile.id), profile.name, profile.level}), "fields");
    }

    void child_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("heading"); // name|level|class year
        QTest::addColumn<QStringList>("schools");
        QTest::addColumn<QStringList>("missed"); // id|class title|missed at
        // Holds the sum of the three list sizes, so 3 in the first row stands for one live item,
        // one piece of work and one fee. The fields of work items and fees are compared in
        // childWork and childFees.
        QTest::addColumn<int>("lists");          // live + work + fees
        QTest::newRow("level, year and each school, in order")
            << QByteArray(R"({"name": "Ada Obi", "level": "Secondary", "class_year": "Year 9",
                 "schools": [{"class": "9B", "school": "North High"}, {"class": "Chess", "school": "Town Club"}],
                 "missed_classes": [{"id": 31, "class_title": "Year 9 Maths", "missed_at": "2025-03-03T09:00:00"},
                                    {"id": 32, "class_title": "Art", "missed_at": null}],
                 "live": [{"id": 4, "title": "Fractions"}], "work": [{"title": "Essay"}], "fees": [{"id": 12}]})")
            << u"Ada Obi|Secondary|Year 9"_s << QStringList{u"9B|North High"_s, u"Chess|Town Club"_s}
            << QStringList{u"31|Year 9 Maths|2025-03-03T09:00:00"_s, u"32|Art|<none>"_s} << 3;
        QTest::newRow("absent lists are empty")
            << QByteArray(R"({"name": "Ada"})") << u"Ada||"_s << QStringList() << QStringList() << 0;
        // Null counts as an empty list, the same as a missing key. This is where the line runs
        // between no data and wrong data: other values that are not lists throw, as
        // childListOfTheWrongShape checks.
        QTest::newRow("null lists are empty")
            << QByteArray(
                   R"({"schools": null, "missed_classes": null, "live": null, "work": null, "fees": null})")
            << u"||"_s << QStringList() << QStringList() << 0;
        // A bad item is dropped by itself and does not fail the list around it. Of the three
        // schools, 1 and "x" go and the map stays as "9B|" with an empty school. The work list
        // holds one empty list, which is not a map, so the count is 0.
        QTest::newRow("items that are not maps are left out")
            << QByteArray(R"({"schools": [1, "x", {"class": "9B"}], "missed_classes": [null], "work": [[]]})")
            << u"||"_s << QStringList{u"9B|"_s} << QStringList() << 0;
        QTest::newRow("the empty record: an empty title and empty sections")
            << QByteArray("{}") << u"||"_s << QStringList() << QStringList() << 0;
    }
    void child() {
        QFETCH(QByteArray, record);
        const Child child = Child::read(_record(record));
        // A failed comparison ends the function for that row, so a wrong heading hides any
        // differences in the lists below it.
        QTEST(_fields({child.name, child.level, child.classYear}), "heading");
        QStringList schools;
        for (const Enrolment& school : child.schools)
            schools.append(_fields({school.className, school.school}));
        // Comparing whole lists checks the number of items and their order along with their text.
        QTEST(schools, "schools");
        QStringList missed;
        for (const MissedClass& item : child.missedClasses)
            missed.append(_fields({QString::number(item.id), item.classTitle, _maybe(item.missedAt)}));
        QTEST(missed, "missed");
        // QTEST looks up the column by the type of its first argument, so the sum of sizes has to
        // be cast to the int the column was declared with.
        QTEST(int(child.live.size() + child.work.size() + child.fees.size()), "lists");
    }

    // Each list key holding something other than a list fails the child page's load.
    void childListOfTheWrongShape_data() {
        QTest::addColumn<QByteArray>("record");
        // Each row sets a single list key, so the exception can come from that key alone. A map is
        // refused even though its content would make a valid school if it stood inside a list.
        QTest::newRow("schools as a map") << QByteArray(R"({"schools": {"class": "9B"}})");
        QTest::newRow("missed classes as a number") << QByteArray(R"({"missed_classes": 2})");
        QTest::newRow("live as text") << QByteArray(R"({"live": "none"})");
        QTest::newRow("work as text") << QByteArray(R"({"work": "none"})");
        QTest::newRow("fees as true") << QByteArray(R"({"fees": true})");
    }
    void childListOfTheWrongShape() {
        QFETCH(QByteArray, record);
        // The exception leaves Child::read before a Child is returned, so a caller gets no partly
        // filled child whose other lists look merely empty.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Child::read(_record(record)));
    }

    // A child's work as its page decides the trailing mark or pill from.
    void childWork_data() {
        QTest::addColumn<QByteArray>("work");
        QTest::addColumn<QString>("fields"); // title|class|school|due at|score|handed in|late
        QTest::newRow("a score of 0 is a mark")
            << QByteArray(R"({"title": "Essay", "class": "9B", "school": "North High",
                 "due_at": "2025-03-01T09:00:00", "score": 0, "handed_in": true, "late": true})")
            << u"Essay|9B|North High|2025-03-01T09:00:00|0|in|late"_s;
        QTest::newRow("a score of 3.0 keeps its text form")
            << QByteArray(R"({"title": "Quiz", "score": 3.0})") << u"Quiz|||<none>|3.0|-|-"_s;
        // The score is kept as text, which lets a letter grade such as A- through unchanged beside
        // numbers.
        QTest::newRow("a letter score")
            << QByteArray(R"({"title": "Quiz", "score": "A-"})") << u"Quiz|||<none>|A-|-|-"_s;
        QTest::newRow("null score and due date: unmarked, no due time")
            << QByteArray(R"({"title": "Essay", "score": null, "due_at": null, "handed_in": false})")
            << u"Essay|||<none>|<none>|-|-"_s;
        QTest::newRow("flags given as text do not count")
            << QByteArray(R"({"title": "Essay", "handed_in": "true", "late": "yes"})")
            << u"Essay|||<none>|<none>|-|-"_s;
    }
    void childWork() {
        QFETCH(QByteArray, work);
        // The row holds one item and is wrapped into a list here, so it passes through the same
        // list reading as a whole child record.
        const Child child = Child::read(_record("{\"work\": [" + work + "]}"));
        // Guards the next line, since first() must not be called on an empty list. QCOMPARE
        // returns from the test when the size differs, for instance when the item was dropped.
        QCOMPARE(child.work.size(), 1);
        const WorkItem& item = child.work.first();
        QTEST(_fields({item.title, item.className, item.school, _maybe(item.dueAt), _maybe(item.score),
                       _flag(item.handedIn, "in"), _flag(item.late, "late")}),
              "fields");
    }

    void childFees_data() {
        QTest::addColumn<QByteArray>("fee");
        QTest::addColumn<QString>("fields"); // id|number|term|school|due on|total|balance|status|label
        // The record gives the balance before the total and the label before the status, the
        // reverse of the compared order. The two amounts and the two status texts differ from each
        // other, so a reader that swapped a pair would fail here.
        QTest::newRow("paid, with term")
            << QByteArray(R"({"id": 12, "number": "INV-12", "term": "Spring 2025", "school": "North High",
                 "due_on": "2025-03-31", "balance": {"text": "£0.00"}, "total": {"text": "£450.00"},
                 "status_label": "Paid", "status": "paid"})")
            << u"12|INV-12|Spring 2025|North High|2025-03-31|£450.00|£0.00|paid|Paid"_s;
        // The bad balance is lost alone: the total still reads €120, and the empty field between
        // it and "overdue" is the balance.
        QTest::newRow("a balance that is not a map reads empty")
            << QByteArray(R"({"id": 14, "number": "INV-14", "balance": 120, "total": {"text": "€120"},
                 "status": "overdue", "status_label": "Overdue"})")
            << u"14|INV-14|||<none>|€120||overdue|Overdue"_s;
        QTest::newRow("no status, no due date")
            << QByteArray(R"({"number": "INV-16", "due_on": null, "status": null})")
            << u"0|INV-16|||<none>||||"_s;
        // The same 15 is read as a number for the id and as text for the invoice number, and the
        // term 2.0 keeps its decimal.
        QTest::newRow("a number given as a number")
            << QByteArray(R"({"id": 15, "number": 15, "term": 2.0})") << u"15|15|2.0||<none>||||"_s;
    }
    void childFees() {
        QFETCH(QByteArray, fee);
        const Child child = Child::read(_record("{\"fees\": [" + fee + "]}"));
        // As with the work items, the size is checked before first() is called.
        QCOMPARE(child.fees.size(), 1);
        const InvoiceRow& row = child.fees.first();
        QTEST(_fields({QString::number(row.id), row.number, row.term, row.school, _maybe(row.dueOn),
                       row.total.text, row.balance.text, row.status, row.statusLabel}),
              "fields");
    }

    void invoice_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("heading"); // number|school|term|issued|due|status|label
        QTest::addColumn<QString>("amounts"); // total|paid|balance
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("payments"); // receipt|paid on|method|reversed|amount
        // The reversed payment stays in the list with its own amount and is marked by its flag,
        // not left out. The method is kept as the word sent, such as bank_transfer.
        QTest::newRow("two lines, a payment and a reversed one")
            << QByteArray(R"({"number": "INV-12", "school": "North High", "term": "Spring 2025",
                 "issued_on": "2025-03-01", "due_on": "2025-03-31", "status": "partial", "status_label": "Part paid",
                 "lines": [{"label": "Tuition", "amount": {"text": "£400.00"}},
                           {"label": "School trip", "amount": {"text": "£50.00"}}],
                 "total": {"text": "£450.00"}, "paid": {"text": "£150.00"}, "balance": {"text": "£300.00"},
                 "payments": [
                   {"receipt_no": "R-1", "paid_on": "2025-03-03", "method": "bank_transfer", "reversed": false,
                    "amount": {"text": "£150.00"}},
                   {"receipt_no": "R-2", "paid_on": "2025-03-04", "method": "card", "reversed": true,
                    "amount": {"text": "£50.00"}}]})")
            << u"INV-12|North High|Spring 2025|2025-03-01|2025-03-31|partial|Part paid"_s
            << u"£450.00|£150.00|£300.00"_s << QStringList{u"Tuition|£400.00"_s, u"School trip|£50.00"_s}
            << QStringList{u"R-1|2025-03-03|bank_transfer|-|£150.00"_s,
                           u"R-2|2025-03-04|card|reversed|£50.00"_s};
        // The total reads £5 although there are no lines, so it comes from its own key and is not
        // added up from them. An empty list and a null one end the same way.
        QTest::newRow("no lines, payments null: the summary amounts still read")
            << QByteArray(R"({"number": "INV-13", "lines": [], "payments": null, "total": {"text": "£5"}})")
            << u"INV-13|||<none>|<none>||"_s << u"£5||"_s << QStringList() << QStringList();
        QTest::newRow("a payment's odd values: reversed as text, amount not a map, empty method")
            << QByteArray(R"({"payments": [{"receipt_no": 9, "paid_on": null, "method": "", "reversed": "yes",
                 "amount": 5}, "not a payment"]})")
            << u"|||<none>|<none>||"_s << u"||"_s << QStringList() << QStringList{u"9|<none>||-|"_s};
        QTest::newRow("the empty record: a bare title and empty amounts")
            << QByteArray("{}") << u"|||<none>|<none>||"_s << u"||"_s << QStringList() << QStringList();
    }
    void invoice() {
        QFETCH(QByteArray, record);
        const Invoice invoice = Invoice::read(_record(record));
        QTEST(_fields({invoice.number, invoice.school, invoice.term, _maybe(invoice.issuedOn),
                       _maybe(invoice.dueOn), invoice.status, invoice.statusLabel}),
              "heading");
        QTEST(_fields({invoice.total.text, invoice.paid.text, invoice.balance.text}), "amounts");
        QStringList lines;
        for (const InvoiceLine& line : invoice.lines)
            lines.append(_fields({line.label, line.amount.text}));
        QTEST(lines, "lines");
        QStringList payments;
        for (const Payment& payment : invoice.payments)
            payments.append(_fields({payment.receiptNo, _maybe(payment.paidOn), payment.method,
                                     _flag(payment.reversed, "reversed"), payment.amount.text}));
        QTEST(payments, "payments");
    }

    void invoiceListOfTheWrongShape_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("lines as a map") << QByteArray(R"({"lines": {"label": "Tuition"}})");
        QTest::newRow("payments as text") << QByteArray(R"({"payments": "none"})");
    }
    void invoiceListOfTheWrongShape() {
        QFETCH(QByteArray, record);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Invoice::read(_record(record)));
    }

    void schoolMembership_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("fields"); // name|slug|status|roles
        // The service may send the roles as a list or as one text, and both end up in a single
        // text. List items are joined with a comma and a space.
        QTest::newRow("roles as a list")
            << QByteArray(R"({"name": "North High", "slug": "north", "status": "approved",
                 "role_names": ["Teacher", "Parent"]})")
            << u"North High|north|approved|Teacher, Parent"_s;
        QTest::newRow("roles as one text")
            << QByteArray(R"({"name": "North High", "role_names": "School owner"})")
            << u"North High|||School owner"_s;
        // A null inside the list is written out as the word null, unlike a null in place of the
        // whole list, which reads empty in the last row.
        QTest::newRow("list items in their text form")
            << QByteArray(R"({"role_names": ["Teacher", 3, 2.0, null]})") << u"|||Teacher, 3, 2.0, null"_s;
        // The status is passed on as sent, underscore included, so turning it into words for
        // display is left to the code that uses it.
        QTest::newRow("an empty list, a status word as sent")
            << QByteArray(R"({"name": "Town Club", "status": "info_requested", "role_names": []})")
            << u"Town Club||info_requested|"_s;
        QTest::newRow("roles null or absent") << QByteArray(R"({"role_names": null})") << u"|||"_s;
    }
    void schoolMembership() {
        QFETCH(QByteArray, record);
        const SchoolMembership school = SchoolMembership::read(_record(record));
        QTEST(_fields({school.name, school.slug, school.status, school.roleNames}), "fields");
    }

    void accountHolder_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("fields"); // name|email
        QTest::addColumn<QStringList>("schools");
        // B stays ahead of A, so the schools are not sorted by name, and the pending one is kept
        // beside the approved one.
        QTest::newRow("a parent in one school, in the service's order")
            << QByteArray(R"({"id": 1, "name": "Pat Obi", "email": "pat@example.org",
                 "institutions": [{"name": "B", "status": "approved"}, {"name": "A", "status": "pending"}]})")
            << u"Pat Obi|pat@example.org"_s << QStringList{u"B"_s, u"A"_s};
        QTest::newRow("no institutions") << QByteArray(R"({"name": "Pat"})") << u"Pat|"_s << QStringList();
        QTest::newRow("institutions null")
            << QByteArray(R"({"institutions": null})") << u"|"_s << QStringList();
        QTest::newRow("institutions that are not maps are left out")
            << QByteArray(R"({"institutions": ["North High", {"name": "Town Club"}]})") << u"|"_s
            << QStringList{u"Town Club"_s};
    }
    void accountHolder() {
        QFETCH(QByteArray, record);
        const AccountHolder holder = AccountHolder::read(_record(record));
        QTEST(_fields({holder.name, holder.email}), "fields");
        QStringList schools;
        for (const SchoolMembership& school : holder.institutions)
            schools.append(school.name);
        QTEST(schools, "schools");
    }

    // Unlike the frame, the account page fails its content on such a record.
    void accountHolderWithInstitutionsNotAList() {
        // The map holds what would be a valid school inside a list, yet it is neither wrapped into
        // one nor read as empty.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 AccountHolder::read(_record(R"({"institutions": {"name": "North"}})")));
    }

    void accountHolderOfNobody() {
        Session session(new Api(new QNetworkAccessManager, u"http://127.0.0.1:9"_s, 1s));
        // Nothing signs in before this call, so the session has no account to read from. The
        // result must still be a usable holder with empty texts and no schools, so that callers
        // need no separate case.
        const AccountHolder holder = AccountHolder::of(session);
        QCOMPARE(_fields({holder.name, holder.email}), u"|"_s);
        QVERIFY(holder.institutions.isEmpty());
    }

    void deviceSignIn_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("fields"); // id|platform|name|signed in|last used|version|current
        // Both times are kept as the text sent, without being parsed or shifted to another time
        // zone.
        QTest::newRow("this PC")
            << QByteArray(R"({"id": 4, "platform": "windows", "device_name": "Study PC",
                 "signed_in_at": "2025-03-03T09:00:00", "last_used_at": "2025-03-04T10:00:00",
                 "app_version": "2.1.0", "current": true})")
            << u"4|windows|Study PC|2025-03-03T09:00:00|2025-03-04T10:00:00|2.1.0|current"_s;
        // An empty version reads as an empty text, and so does the absent one in the next row, so
        // the two cannot be told apart afterwards.
        QTest::newRow("another device without an app version")
            << QByteArray(R"({"id": 5, "platform": "android", "device_name": "Family tablet",
                 "signed_in_at": "2024-12-24T18:30:00", "last_used_at": "2025-03-02T12:00:00",
                 "app_version": "", "current": false})")
            << u"5|android|Family tablet|2024-12-24T18:30:00|2025-03-02T12:00:00||-"_s;
        // The text "true" does not mark the device as current, by the same rule as the child's
        // flags.
        QTest::newRow("null times, current given as text")
            << QByteArray(R"({"id": 6, "signed_in_at": null, "last_used_at": null, "current": "true"})")
            << u"6|||<none>|<none>||-"_s;
        QTest::newRow("a version given as a number keeps its form")
            << QByteArray(R"({"id": 7, "app_version": 2.0, "device_name": 42})")
            << u"7||42|<none>|<none>|2.0|-"_s;
    }
    void deviceSignIn() {
        QFETCH(QByteArray, record);
        const DeviceSignIn device = DeviceSignIn::read(_record(record));
        QTEST(_fields({QString::number(device.id), device.platform, device.deviceName,
                       _maybe(device.signedInAt), _maybe(device.lastUsedAt), device.appVersion,
                       _flag(device.current, "current")}),
              "fields");
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header. Without it the class's meta-object code would be missing at link time.
ORLAVI_TEST_GUILESS_MAIN(TestRecordsFamily)
#include "test_records_family.moc"
