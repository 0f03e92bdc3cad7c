/*
 * Runs table-driven Qt tests over the structs that turn a JSON answer into typed fields. Qt Test
 * pairs each slot with the function of the same name ending in _data: that function declares
 * columns and fills rows, then the slot runs once per row. A slot parses its row's JSON with
 * recordOf(), passes the record to the struct's static read(), and compares the fields with the
 * expected columns by name. In the three tests of whole answers that hold lists, a fails column
 * switches the slot to expecting a JsonTypeError instead. Optional values travel as QVariant, so
 * that a missing value and an empty one compare as different.
 */
#include "records/learning.h"

#include "api/json.h"
#include "runner/test_registry.h"
#include "support/record_of.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An optional text as a table compares it: a null QVariant for none.
QVariant _opt(const std::optional<QString>& text) {
    // The invalid QVariant marks a missing text. A text that is present but empty becomes a valid
    // QVariant holding an empty QString, which does not equal the invalid one, so a read that
    // mixes up the two fails the row.
    return text ? QVariant(*text) : QVariant();
}

// Having the type QVariant, this can be streamed straight into a QVariant column; the tables use
// it wherever an optional field is expected to be unset.
const QVariant none;

} // namespace

// How the learner's pages read the service's answers: the keys, the text forms
// (3 against 3.0), the fallbacks for absent and null values, and which values of
// the wrong kind fail a read.
class TestRecordsLearning : public QObject {
    Q_OBJECT
private slots:
    // --- home ---

    void enrolment_data() {
        // Columns are matched by position when a row is streamed, and the types must agree
        // exactly. That is why JSON is wrapped in QByteArray and ids in qint64(), while a plain
        // literal is accepted for a QString column. A new column needs a value at the same
        // position in every row below.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("school");
        QTest::newRow("class and school")
            << QByteArray(R"({"class": "Year 9 Maths", "school": "North High"})") << "Year 9 Maths"
            << "North High";
        // QString() and an empty string compare equal, so this row proves that the text is empty,
        // not whether it is null.
        QTest::newRow("absent and null read empty")
            << QByteArray(R"({"school": null})") << QString() << QString();
        // The same value written two ways must stay distinct: 3 gives "3" and 3.0 gives "3.0".
        // Passing both through a double and printing it would lose the difference and fail here.
        QTest::newRow("numbers in their text form") << QByteArray(R"({"class": 3, "school": 3.0})") << "3"
                                                    << "3.0";
    }
    void enrolment() {
        // QFETCH finds the column by the variable's name, so renaming the variable means renaming
        // the column too.
        QFETCH(QByteArray, json);
        const Enrolment e = Enrolment::read(recordOf(json));
        // QTEST fetches the named column as the type of its first argument, so a field whose type
        // changes needs its column changed with it.
        QTEST(e.className, "className");
        QTEST(e.school, "school");
    }

    void homeChild_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("classYear");
        QTest::newRow("a child")
            << QByteArray(R"({"id": 5, "name": "Sam Obi", "level": "Secondary", "class_year": "Year 9"})")
            << qint64(5) << "Sam Obi"
            << "Secondary"
            << "Year 9";
        // An id sent as the text "5" is accepted as the number 5. The two keys left out here,
        // level and class_year, read as empty texts.
        QTest::newRow("id as digits, empty name")
            << QByteArray(R"({"id": "5", "name": ""})") << qint64(5) << QString() << QString() << QString();
        // For a number field, 5.0 is not cut down to 5 but falls back to 0, although a text field
        // would keep the same value as "5.0". The integer 9 in class_year shows the text side.
        QTest::newRow("a fractional id reads 0, null texts empty")
            << QByteArray(R"({"id": 5.0, "name": null, "level": null, "class_year": 9})") << qint64(0)
            << QString() << QString() << "9";
    }
    void homeChild() {
        QFETCH(QByteArray, json);
        const HomeChild child = HomeChild::read(recordOf(json));
        QTEST(child.id, "id");
        QTEST(child.name, "name");
        QTEST(child.level, "level");
        QTEST(child.classYear, "classYear");
    }

    // Work due and missed classes as the home page reads them (shapes shared
    // with the child page).
    void dueAndMissed_data() {
        QTest::addColumn<QByteArray>("due");
        // Three fields share one column to keep the rows short. The order named here must match
        // the list built in dueAndMissed(), since the comparison goes by position.
        QTest::addColumn<QStringList>("work"); // title, class, school_slug
        QTest::addColumn<QVariant>("dueAt");
        QTest::addColumn<QByteArray>("missed");
        QTest::addColumn<qint64>("missedId");
        QTest::addColumn<QString>("classTitle");
        QTest::addColumn<QVariant>("missedAt");
        QTest::addColumn<QVariant>("replyBy");
        QTest::newRow("all keys")
            << QByteArray(R"({"title": "Fractions sheet", "class": "Year 9 Maths",
                              "due_at": "2025-03-04T09:00:00", "school_slug": "north-high"})")
            << QStringList{u"Fractions sheet"_s, u"Year 9 Maths"_s, u"north-high"_s}
            << QVariant(u"2025-03-04T09:00:00"_s)
            << QByteArray(R"({"id": 31, "class_title": "Year 9 Maths", "missed_at": "2025-03-03T09:00:00",
                              "reply_by": "2025-03-07T17:00:00"})")
            << qint64(31) << "Year 9 Maths" << QVariant(u"2025-03-03T09:00:00"_s)
            << QVariant(u"2025-03-07T17:00:00"_s);
        QTest::newRow("no deadline, no reply-by")
            << QByteArray(R"({"title": "Poster", "class": "Art club", "school_slug": "riverside"})")
            << QStringList{u"Poster"_s, u"Art club"_s, u"riverside"_s} << none
            << QByteArray(R"({"id": 32, "class_title": "Art club", "missed_at": "2025-03-02T15:00:00"})")
            << qint64(32) << "Art club" << QVariant(u"2025-03-02T15:00:00"_s) << none;
        // Null must give the same result as the missing keys in the row above. The absent class
        // and school_slug read as empty texts, while the times, being optional, read as none.
        QTest::newRow("null times are none")
            << QByteArray(R"({"title": "Essay", "due_at": null})")
            << QStringList{u"Essay"_s, QString(), QString()} << none
            << QByteArray(R"({"id": "32", "missed_at": null, "reply_by": null})") << qint64(32) << QString()
            << none << none;
    }
    void dueAndMissed() {
        QFETCH(QByteArray, due);
        QFETCH(QByteArray, missed);
        const WorkItem work = WorkItem::read(recordOf(due));
        // The extra parentheses are needed: the preprocessor splits macro arguments at commas that
        // only braces enclose, so without them QTEST would receive too many arguments.
        QTEST((QStringList{work.title, work.className, work.schoolSlug}), "work");
        QTEST(_opt(work.dueAt), "dueAt");
        const MissedClass m = MissedClass::read(recordOf(missed));
        QTEST(m.id, "missedId");
        QTEST(m.classTitle, "classTitle");
        QTEST(_opt(m.missedAt), "missedAt");
        QTEST(_opt(m.replyBy), "replyBy");
    }

    void alert_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<QVariant>("createdAt");
        QTest::addColumn<QString>("link");
        QTest::newRow("unread with a link")
            << QByteArray(R"({"id": 1, "title": "New work", "body": "Hand it in.",
                              "created_at": "2025-03-04T10:00:00", "read": false, "link": "/i/north/live/5"})")
            << qint64(1) << "New work"
            << "Hand it in." << false << QVariant(u"2025-03-04T10:00:00"_s) << "/i/north/live/5";
        // The empty body and the missing link give the same empty text, but the missing created_at
        // gives none because that field is optional.
        QTest::newRow("read only as the boolean true")
            << QByteArray(R"({"id": 2, "title": "Marked", "body": "", "read": true})") << qint64(2)
            << "Marked" << QString() << true << none << QString();
        // Only a JSON boolean counts here. The text "true" is not converted, unlike ids, where
        // digits in a text are accepted.
        QTest::newRow("read as text is unread") << QByteArray(R"({"id": 3, "read": "true"})") << qint64(3)
                                                << QString() << QString() << false << none << QString();
        QTest::newRow("read as 1 is unread") << QByteArray(R"({"id": 3, "read": 1})") << qint64(3)
                                             << QString() << QString() << false << none << QString();
        QTest::newRow("title as numbers, null body and time")
            << QByteArray(R"({"id": 4, "title": 3.0, "body": null, "created_at": null, "link": null})")
            << qint64(4) << "3.0" << QString() << false << none << QString();
        // The time is carried as text and not parsed: 1700000000 comes out as "1700000000", a
        // present value and not none. The absent id reads 0.
        QTest::newRow("a time that is a number keeps its text")
            << QByteArray(R"({"title": 42, "created_at": 1700000000})") << qint64(0) << "42" << QString()
            << false << QVariant(u"1700000000"_s) << QString();
    }
    void alert() {
        QFETCH(QByteArray, json);
        const Alert a = Alert::read(recordOf(json));
        QTEST(a.id, "id");
        QTEST(a.title, "title");
        QTEST(a.body, "body");
        QTEST(a.isRead, "isRead");
        QTEST(_opt(a.createdAt), "createdAt");
        QTEST(a.link, "link");
    }

    // The whole answer: the user's name and unread count, and each list read
    // into its own field. A list key holding something else fails the read.
    void homeAnswer_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("counts");
        // The lengths 2, 3, 4, 1, 5 and 6 all differ, so a list read into the wrong field changes
        // the counts. The two enrolments are identical and still count as 2, which means
        // duplicates are kept. The name "Ada Obi Lovelace" is cut to its first piece, "Ada".
        QTest::newRow("every list, each a different length")
            << QByteArray(R"({"user": {"name": "Ada Obi Lovelace", "unread_notifications": 3},
                "enrolments": [{"class": "Year 9 Maths", "school": "North High"},
                               {"class": "Year 9 Maths", "school": "North High"}],
                "live": [{"id": 1}, {"id": 2}, {"id": 3}],
                "due": [{"title": "A"}, {"title": "B"}, {"title": "C"}, {"title": "D"}],
                "missed_classes": [{"id": 31}],
                "children": [{"id": 5}, {"id": 6}, {"id": 7}, {"id": 8}, {"id": 9}],
                "notifications": [{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4}, {"id": 5}, {"id": 6}]})")
            << false << "Ada" << qint64(3)
            << "enrolments 2, live 3, due 4, missed 1, children 5, notifications 6";
        QTest::newRow("no user: an empty name and no unread")
            << QByteArray(R"({"enrolments": []})") << false << QString() << qint64(0)
            << "enrolments 0, live 0, due 0, missed 0, children 0, notifications 0";
        // A user of the wrong kind is tolerated, in contrast to the list keys further down, where
        // the wrong kind throws.
        QTest::newRow("a user that is not a map counts as none")
            << QByteArray(R"({"user": "Ada"})") << false << QString() << qint64(0)
            << "enrolments 0, live 0, due 0, missed 0, children 0, notifications 0";
        // Splitting " Ada Obi" at each space gives "", "Ada" and "Obi", so the first piece is the
        // empty text before the leading space. Trimming the name first would give "Ada" and fail
        // this row.
        QTest::newRow("the first piece at single spaces; an unread count as digits")
            << QByteArray(R"({"user": {"name": " Ada Obi", "unread_notifications": "3"}})") << false
            << QString() << qint64(3) << "enrolments 0, live 0, due 0, missed 0, children 0, notifications 0";
        QTest::newRow("an unread count of 3.0 reads 0")
            << QByteArray(R"({"user": {"name": "Ada", "unread_notifications": 3.0}})") << false << "Ada"
            << qint64(0) << "enrolments 0, live 0, due 0, missed 0, children 0, notifications 0";
        // Of the four items in due, only the map survives: "B", 3 and null are dropped without an
        // error, leaving 1. A wrong item is skipped, whereas a wrong container fails the whole
        // read.
        QTest::newRow("null lists are empty, items that are not maps skipped")
            << QByteArray(R"({"live": null, "due": [{"title": "A"}, "B", 3, null], "children": []})") << false
            << QString() << qint64(0) << "enrolments 0, live 0, due 1, missed 0, children 0, notifications 0";
        // In the rows that fail, the values after true are fillers. homeAnswer() returns before it
        // compares them.
        QTest::newRow("due holding a map fails")
            << QByteArray(R"({"due": {"title": "A"}})") << true << QString() << qint64(0) << QString();
        QTest::newRow("children holding a text fails")
            << QByteArray(R"({"children": "none"})") << true << QString() << qint64(0) << QString();
        QTest::newRow("missed classes holding a number fails")
            << QByteArray(R"({"missed_classes": 2})") << true << QString() << qint64(0) << QString();
    }
    void homeAnswer() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        // Parsing stays outside the exception check below, so an exception thrown by recordOf()
        // cannot pass for the expected failure of read().
        const Record data = recordOf(json);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, HomeAnswer::read(data));
            // Without this return the slot would go on to call read() again on the same record,
            // and the exception would escape the test.
            return;
        }
        const HomeAnswer a = HomeAnswer::read(data);
        QTEST(a.firstName, "firstName");
        QTEST(a.unreadNotifications, "unread");
        // Each arg() call replaces the lowest-numbered marker still left, so the calls must follow
        // the order %1 to %6. One text for all six sizes makes a mismatch show every count at
        // once.
        const QString counts = u"enrolments %1, live %2, due %3, missed %4, children %5, notifications %6"_s
                                   .arg(a.enrolments.size())
                                   .arg(a.live.size())
                                   .arg(a.due.size())
                                   .arg(a.missed.size())
                                   .arg(a.children.size())
                                   .arg(a.notifications.size());
        QTEST(counts, "counts");
    }

    // --- live classes ---

    void liveClass_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("startsAt");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QStringList>("texts"); // title, class, host, school_slug
        QTest::addColumn<bool>("canJoin");
        QTest::newRow("every key")
            << QByteArray(R"({"id": 42, "school_slug": "north-high", "title": "Algebra", "status": "live",
                              "starts_at": "2025-03-04T11:50:00", "duration_minutes": 45,
                              "class": "Year 9 Maths", "host": "Ms Okafor", "can_join": true})")
            << qint64(42) << "live" << QVariant(u"2025-03-04T11:50:00"_s) << qint64(45)
            << QStringList{u"Algebra"_s, u"Year 9 Maths"_s, u"Ms Okafor"_s, u"north-high"_s} << true;
        // Only the start becomes none. The other missing keys take plain defaults: 0 for the
        // duration, empty texts, and false for joining.
        QTest::newRow("absent keys: no start, 0 min, no host, cannot join")
            << QByteArray(R"({"id": 7, "title": "Fractions", "status": "scheduled"})") << qint64(7)
            << "scheduled" << none << qint64(0)
            << QStringList{u"Fractions"_s, QString(), QString(), QString()} << false;
        // Two lenient-looking inputs are treated differently: "30" is accepted as the duration 30,
        // but "true" for can_join reads false because no text counts as a boolean.
        QTest::newRow("can_join only as the boolean true, a duration as digits")
            << QByteArray(R"({"status": "ended", "can_join": "true", "duration_minutes": "30",
                              "starts_at": null})")
            << qint64(0) << "ended" << none << qint64(30)
            << QStringList{QString(), QString(), QString(), QString()} << false;
    }
    void liveClass() {
        QFETCH(QByteArray, json);
        const LiveClass live = LiveClass::read(recordOf(json));
        QTEST(live.id, "id");
        QTEST(live.status, "status");
        QTEST(_opt(live.startsAt), "startsAt");
        QTEST(live.durationMinutes, "duration");
        QTEST((QStringList{live.title, live.className, live.host, live.schoolSlug}), "texts");
        QTEST(live.canJoin, "canJoin");
    }

    void liveLists_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("upcoming");
        QTest::addColumn<QStringList>("recent");
        // B is sent before A, so sorting by title would fail this row. The cancelled class stays
        // in recent, showing that read() does not filter on that status.
        QTest::newRow("both lists in the service's order")
            << QByteArray(R"({"upcoming": [{"title": "B"}, {"title": "A"}],
                              "recent": [{"title": "Z", "status": "cancelled"}]})")
            << false << QStringList{u"B"_s, u"A"_s} << QStringList{u"Z"_s};
        QTest::newRow("absent and null lists are empty")
            << QByteArray(R"({"recent": null})") << false << QStringList() << QStringList();
        // An array at the top level is not an error, even though its item looks like a class; it
        // is simply not taken for either list.
        QTest::newRow("an answer that is not a map: two empty lists")
            << QByteArray(R"([{"title": "A"}])") << false << QStringList() << QStringList();
        // The recent list is valid here, so the exception can only come from the map under
        // upcoming.
        QTest::newRow("upcoming holding a map fails")
            << QByteArray(R"({"upcoming": {"title": "A"}, "recent": []})") << true << QStringList()
            << QStringList();
    }
    void liveLists() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const Record data = recordOf(json);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, LiveLists::read(data));
            return;
        }
        const LiveLists lists = LiveLists::read(data);
        // Only the titles are gathered, in list order, which is enough to check both membership
        // and order. The other fields are covered by liveClass().
        QStringList upcoming, recent;
        for (const LiveClass& live : lists.upcoming)
            upcoming << live.title;
        for (const LiveClass& live : lists.recent)
            recent << live.title;
        QTEST(upcoming, "upcoming");
        QTEST(recent, "recent");
    }

    // --- calendar ---

    void calendarEntry_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("texts"); // date, cat, title, label, end, class, desc
        QTest::addColumn<QVariant>("time");
        QTest::addColumn<QVariant>("endTime");
        // The keys end and endTime are easy to confuse: end is a plain text holding a date,
        // compared within the texts, while endTime is an optional clock time with its own column.
        QTest::newRow("every key")
            << QByteArray(R"({"date": "2025-04-09", "cat": "live", "title": "Algebra", "label": "Lesson",
                              "time": "09:00", "endTime": "10:30", "end": "2025-04-10", "class": "JSS 2",
                              "desc": "Bring a ruler."})")
            << QStringList{u"2025-04-09"_s, u"live"_s,  u"Algebra"_s,       u"Lesson"_s,
                           u"2025-04-10"_s, u"JSS 2"_s, u"Bring a ruler."_s}
            << QVariant(u"09:00"_s) << QVariant(u"10:30"_s);
        // Each {} in the list is an empty QString holding a place, so that all seven positions
        // line up with the list built in calendarEntry().
        QTest::newRow("a time without an end time")
            << QByteArray(R"({"date": "2025-04-09", "time": "09:00", "endTime": null})")
            << QStringList{u"2025-04-09"_s, {}, {}, {}, {}, {}, {}} << QVariant(u"09:00"_s) << none;
        // The end time depends on the time: "10:30" is present in the JSON, yet none is expected
        // because time is null. Reading the two keys independently would fail this row.
        QTest::newRow("no time: the end time is not read")
            << QByteArray(R"({"date": "2025-04-09", "time": null, "endTime": "10:30"})")
            << QStringList{u"2025-04-09"_s, {}, {}, {}, {}, {}, {}} << none << none;
        // A null date gives an empty text and the entry is still read. The time 9 stays the text
        // "9", with no conversion to a clock form.
        QTest::newRow("no date, numbers in their text form")
            << QByteArray(R"({"date": null, "label": 3, "class": 7.0, "time": 9})")
            << QStringList{{}, {}, {}, u"3"_s, {}, u"7.0"_s, {}} << QVariant(u"9"_s) << none;
    }
    void calendarEntry() {
        QFETCH(QByteArray, json);
        const CalendarEntry e = CalendarEntry::read(recordOf(json));
        QTEST((QStringList{e.date, e.cat, e.title, e.label, e.end, e.className, e.desc}), "texts");
        QTEST(_opt(e.time), "time");
        QTEST(_opt(e.endTime), "endTime");
    }

    // The month's entries with the zone their clock times are on, and each
    // entry's own number where the service gives one.
    void calendarMonth_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QStringList>("ids");
        // The number 12 reads as the text "12", and the second entry, which has no id, still adds
        // an empty text. The ids therefore line up with the entries, one for one.
        QTest::newRow("zone named")
            << QByteArray(R"({"data": [{"date": "2025-04-09", "id": 12}, {"date": "2025-04-10"}],
                                                    "meta": {"timezone": "Africa/Lagos"}})")
            << u"Africa/Lagos"_s << QStringList{u"12"_s, {}};
        QTest::newRow("no meta") << QByteArray(R"({"data": []})") << QString() << QStringList{};
        // The expected list holds one empty text, not nothing: the entry exists but has no id. The
        // row above expects a list with no items because there are no entries.
        QTest::newRow("meta without a zone")
            << QByteArray(R"({"data": [{"date": "2025-04-09"}], "meta": {"page": 1}})") << QString()
            << QStringList{QString()};
    }
    void calendarMonth() {
        QFETCH(QByteArray, json);
        const CalendarMonth month = CalendarMonth::read(recordOf(json));
        QTEST(month.timeZone, "zone");
        QStringList ids;
        for (const CalendarEntry& e : month.entries)
            ids << e.id;
        QTEST(ids, "ids");
    }

    // --- absence reasons ---

    void absence_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("texts"); // class_title, student, label
        QTest::addColumn<QVariant>("missedAt");
        QTest::addColumn<QVariant>("replyBy");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("reasons"); // code=wording, in the order sent
        QTest::addColumn<QVariant>("reason");
        // The codes are sent as sick, appointment, other, which is not alphabetical. A map type
        // that sorts its keys would put appointment first and fail this row, so the parsing and
        // the reading must both keep the order sent.
        QTest::newRow("open, no reason yet, the school's order kept")
            << QByteArray(R"({"class_title": "Year 9 Maths", "student": "Ada Obi",
                              "missed_at": "2025-03-03T09:00:00", "label": "Reason needed",
                              "reply_by": "2025-03-07T17:00:00", "open": true, "reason": null,
                              "reasons": {"sick": "Ill or injured", "appointment": "Medical appointment",
                                          "other": "Other"}})")
            << QStringList{u"Year 9 Maths"_s, u"Ada Obi"_s, u"Reason needed"_s}
            << QVariant(u"2025-03-03T09:00:00"_s) << QVariant(u"2025-03-07T17:00:00"_s) << true
            << QStringList{u"sick=Ill or injured"_s, u"appointment=Medical appointment"_s, u"other=Other"_s}
            << none;
        // A given reason does not close the absence: open is still true beside "sick", so the flag
        // is read from its own key and not worked out from reason.
        QTest::newRow("a reason given, no deadline")
            << QByteArray(R"({"label": "Reason given", "reply_by": null, "open": true, "reason": "sick",
                              "reasons": {"sick": "Ill"}})")
            << QStringList{QString(), QString(), u"Reason given"_s} << none << none << true
            << QStringList{u"sick=Ill"_s} << QVariant(u"sick"_s);
        // A null wording becomes the text "null", unlike a null title or label, which reads as
        // empty. The entry for c is kept, not skipped.
        QTest::newRow("open only as the boolean true, wordings in their text form")
            << QByteArray(R"({"open": "true", "reasons": {"a": 3, "b": 3.0, "c": null}})")
            << QStringList{QString(), QString(), QString()} << none << none << false
            << QStringList{u"a=3"_s, u"b=3.0"_s, u"c=null"_s} << none;
        // The wrong kind is tolerated here, whereas the lists of homeAnswer() throw. The reason 2
        // is kept as "2" although no reasons were read, so it is not checked against the offered
        // codes.
        QTest::newRow("reasons that are not a map: none, and no failure")
            << QByteArray(R"({"open": true, "reasons": [{"sick": "Ill"}], "reason": 2})")
            << QStringList{QString(), QString(), QString()} << none << none << true << QStringList()
            << QVariant(u"2"_s);
    }
    void absence() {
        QFETCH(QByteArray, json);
        const Absence a = Absence::read(recordOf(json));
        QTEST((QStringList{a.classTitle, a.student, a.label}), "texts");
        QTEST(_opt(a.missedAt), "missedAt");
        QTEST(_opt(a.replyBy), "replyBy");
        QTEST(a.open, "open");
        QStringList reasons;
        // Joining code and wording lets one list comparison check both parts and their order.
        for (const AbsenceReason& r : a.reasons)
            reasons << r.code + u'=' + r.wording;
        QTEST(reasons, "reasons");
        QTEST(_opt(a.reason), "reason");
    }

    // --- alerts ---

    void alertList_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QVariant>("nextBefore");
        QTest::newRow("an integer cursor")
            << QByteArray(R"({"data": [{"id": 1300}, {"id": 1250}], "meta": {"next_before": 1200}})") << false
            << QStringList{u"1300"_s, u"1250"_s} << QVariant(qint64(1200));
        // The cursor is stricter than an id: the digits "1200" are not converted but give no
        // cursor, while an id sent as digits is accepted.
        QTest::newRow("a cursor as text ends the paging")
            << QByteArray(R"({"data": [{"id": 1}], "meta": {"next_before": "1200"}})") << false
            << QStringList{u"1"_s} << QVariant();
        // The fraction is neither rounded nor cut to 1200; it counts as no cursor.
        QTest::newRow("a fraction ends the paging")
            << QByteArray(R"({"data": [], "meta": {"next_before": 1200.5}})") << false << QStringList()
            << QVariant();
        QTest::newRow("null cursor, no data")
            << QByteArray(R"({"meta": {"next_before": null}})") << false << QStringList() << QVariant();
        // A wrong meta only costs the cursor. The alert with id 7 is still read, and the bare 8 is
        // dropped.
        QTest::newRow("meta that is not a map, items that are not maps skipped")
            << QByteArray(R"({"data": [{"id": 7}, 8], "meta": [1200]})") << false << QStringList{u"7"_s}
            << QVariant();
        // The cursor is valid here, so the failure comes from data alone.
        QTest::newRow("data holding a map fails")
            << QByteArray(R"({"data": {"id": 1}, "meta": {"next_before": 1}})") << true << QStringList()
            << QVariant();
    }
    void alertList() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const Record answer = recordOf(json);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, AlertList::read(answer));
            return;
        }
        const AlertList page = AlertList::read(answer);
        QStringList ids;
        for (const Alert& a : page.alerts)
            ids << QString::number(a.id);
        QTEST(ids, "ids");
        // The helper _opt() takes only optional texts, so this optional number is wrapped by hand.
        // A cursor of 0 would still be a valid QVariant, distinct from none.
        QTEST(page.nextBefore ? QVariant(*page.nextBefore) : QVariant(), "nextBefore");
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below, after
// the class definition it refers to. Without it the meta-object that lets Qt Test find the slots
// would be undefined.
ORLAVI_TEST_GUILESS_MAIN(TestRecordsLearning)
#include "test_records_learning.moc"
