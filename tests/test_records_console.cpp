// The console's answers read into their values: the overview, the review
// queues and one application, the accounts and one account, and the activity
// log, each from the keys the service sends, with absent, null and mistyped
// values and the text forms of numbers.

#include "api/json.h"
#include "records/console.h"
#include "runner/test_registry.h"
#include "support/record_of.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An optional text as a table shows it.
QString _shownText(const std::optional<QString>& text) {
    return text ? *text : u"<none>"_s;
}

QString _shownNumber(const std::optional<qint64>& number) {
    return number ? QString::number(*number) : u"<none>"_s;
}

QString _shownChange(const std::optional<FigureChange>& change) {
    return change ? change->dir + u" "_s + change->text : u"<none>"_s;
}

} // namespace

// Feeds small JSON answers to the read functions of the record types and compares the resulting
// fields with expected ones. Qt Test finds the private slots through the meta-object and pairs a
// slot with the one of the same name ending in _data, which declares columns and rows; the test
// slot then runs once per row. The slots share no state, so a new one can go anywhere. As the
// class is declared in a .cpp file, its meta-object code comes in through the .moc include at the
// end.
class TestRecordsConsole : public QObject {
    Q_OBJECT
private slots:
    // --- shared by the lists ---

    void auditEntries_data() {
        // Columns have to be declared before the first row, and each row must then stream its
        // values in this order and with these exact types. The expected fields are flattened into
        // one list of texts, so an entry's position in that list tells which field it belongs to.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("fields"); // label, actor, target type, target id, created at
        QTest::newRow("every key")
            << QByteArray(R"({"label": "Suspended an account", "actor": "Tunde", "target_type": "user",
                 "target_id": "9", "created_at": "2025-03-04T10:05:00"})")
            << QStringList{u"Suspended an account"_s, u"Tunde"_s, u"user"_s, u"9"_s,
                           u"2025-03-04T10:05:00"_s};
        // A missing actor and a missing time read as no value, while the missing target type and
        // id read as empty texts. QString() matches a null string and an empty one alike, so these
        // rows do not fix which of the two the read leaves behind.
        QTest::newRow("actor absent: the platform")
            << QByteArray(R"({"label": "Backup"})")
            << QStringList{u"Backup"_s, u"<none>"_s, QString(), QString(), u"<none>"_s};
        QTest::newRow("actor null: the platform")
            << QByteArray(R"({"label": "x", "actor": null, "created_at": null})")
            << QStringList{u"x"_s, u"<none>"_s, QString(), QString(), u"<none>"_s};
        QTest::newRow("actor empty stays a person")
            << QByteArray(R"({"label": "x", "actor": ""})")
            << QStringList{u"x"_s, QString(), QString(), QString(), u"<none>"_s};
        // The text form is the number as written: 3.0 has to give "3.0", and a conversion through
        // a double would lose the point and give "3". The id 42 sent as a number gives "42", the
        // same kind of text as the "9" sent in quotes in the first row.
        QTest::newRow("numbers in their text form")
            << QByteArray(R"({"label": 3.0, "actor": "Ada", "target_type": "live_class", "target_id": 42})")
            << QStringList{u"3.0"_s, u"Ada"_s, u"live_class"_s, u"42"_s, u"<none>"_s};
    }
    // QFETCH looks a column up by its name and checks its type, so the variable names here have to
    // match the names given to addColumn, and a changed column type has to be changed in both
    // slots.
    void auditEntries() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, fields);
        const AuditEntry entry = AuditEntry::read(recordOf(json));
        // The outer parentheses are needed because the preprocessor splits macro arguments at
        // commas inside braces; without them QCOMPARE would see far more than two arguments. The
        // order of the list has to follow the order noted at the column.
        QCOMPARE((QStringList{entry.label, _shownText(entry.actor), entry.targetType, entry.targetId,
                              _shownText(entry.createdAt)}),
                 fields);
    }

    void paging_data() {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QList<qint64>>("facts"); // page, pages, total
        QTest::newRow("all three") << QByteArray(R"({"page": 2, "pages": 7, "total": 130})")
                                   << QList<qint64>{2, 7, 130};
        QTest::newRow("absent read 0") << QByteArray("{}") << QList<qint64>{0, 0, 0};
        // A decimal text is accepted where an integer is expected, so "3" gives 3 and "4" gives 4.
        // The null total falls back to 0, just as an absent key does in the row above.
        QTest::newRow("decimal texts read as integers")
            << QByteArray(R"({"page": "3", "pages": "4", "total": null})") << QList<qint64>{3, 4, 0};
        // A fraction is neither rounded nor cut: pages 2.5 gives 0, not 2 or 3. The bad value
        // costs only its own field, as page 1 and total 9 still come through.
        QTest::newRow("a fraction is not a page count")
            << QByteArray(R"({"page": 1, "pages": 2.5, "total": 9})") << QList<qint64>{1, 0, 9};
    }
    void paging() {
        QFETCH(QByteArray, meta);
        QFETCH(QList<qint64>, facts);
        const ListPaging paging = ListPaging::read(recordOf(meta));
        QCOMPARE((QList<qint64>{paging.page, paging.pages, paging.total}), facts);
    }

    // The list answers: a "data" that is not a list fails the read, so the page
    // shows no half-read list; "meta" and its "counts" that are not maps read as empty.
    void listAnswers_data() {
        QTest::addColumn<QString>("answer"); // review, accounts or audit
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        // Rows that fail still stream 0 for items and pages, because the test fetches all five
        // columns before it looks at fails. Those two zeros are not compared.
        QTest::addColumn<int>("items");
        QTest::addColumn<qint64>("pages");
        // The five cases run for each of the three answers, which makes 15 rows. The prefix taken
        // from the answer's name keeps the row names distinct, so a failure tells which read
        // broke.
        for (const QString& answer : {u"review"_s, u"accounts"_s, u"audit"_s}) {
            const QByteArray tag = answer.toUtf8() + ": ";
            // The joined name is a temporary that lives until the end of the statement, and newRow
            // keeps its own copy of the tag, so the pointer from constData need not last longer.
            // The cast in qint64(3) matters too: a plain 3 would be stored as an int and clash
            // with the column's type.
            QTest::newRow((tag + "two items and paging").constData())
                << answer
                << QByteArray(R"({"data": [{"id": 1}, {"id": 2}], "meta": {"page": 1, "pages": 3}})") << false
                << 2 << qint64(3);
            QTest::newRow((tag + "data absent: no items").constData())
                << answer << QByteArray("{}") << false << 0 << qint64(0);
            QTest::newRow((tag + "data null: no items").constData())
                << answer << QByteArray(R"({"data": null})") << false << 0 << qint64(0);
            // A map under "data" has to throw; it may count neither as one item nor as an empty
            // list. The rows above show the contrast: an absent or null "data" is an ordinary
            // empty list.
            QTest::newRow((tag + "data a map: fails").constData())
                << answer << QByteArray(R"({"data": {"id": 1}})") << true << 0 << qint64(0);
            // The single item is an empty map and still counts as one. The row thus keeps two
            // rules apart: a "meta" of the wrong type drops the page count to 0, but it neither
            // fails the read nor touches the list.
            QTest::newRow((tag + "meta a list: no paging").constData())
                << answer << QByteArray(R"({"data": [{}], "meta": [1, 2]})") << false << 1 << qint64(0);
        }
    }
    void listAnswers() {
        QFETCH(QString, answer);
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(int, items);
        QFETCH(qint64, pages);
        const Record record = recordOf(json);
        // Reduces whichever list type the row names to its item count and paging, so one set of
        // checks serves all three. A name other than review or accounts falls through to the audit
        // log. The return type is spelled out because a braced return value gives the compiler
        // nothing to deduce it from. Nothing is read until the lambda is called, so an exception
        // arises at the call and not here.
        auto read = [&]() -> std::pair<qsizetype, ListPaging> {
            if (answer == u"review"_s) {
                const ReviewQueue queue = ReviewQueue::read(record);
                return {queue.items.size(), queue.paging};
            }
            if (answer == u"accounts"_s) {
                const AccountList list = AccountList::read(record);
                return {list.items.size(), list.paging};
            }
            const AuditLog log = AuditLog::read(record);
            return {log.items.size(), log.paging};
        };
        // The check for the exception carries on after it passes, so the return is needed. Without
        // it the code below would call read again, and the exception would escape from the test.
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, read());
            return;
        }
        const auto [count, paging] = read();
        // The size is a qsizetype while the column holds an int, so the cast gives both sides of
        // the comparison the same type.
        QCOMPARE(int(count), items);
        QCOMPARE(paging.pages, pages);
    }

    // --- overview ---

    void overviewFigures_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("fields"); // key, label, total, new, change
        QTest::newRow("a total and a change")
            << QByteArray(R"({"key": "students", "label": "Learners", "total": 1500, "new": 25,
                 "change": {"dir": "up", "text": "+4%"}})")
            << QStringList{u"students"_s, u"Learners"_s, u"1500"_s, u"25"_s, u"up +4%"_s};
        QTest::newRow("total absent")
            << QByteArray(R"({"key": "live", "label": "Live classes", "new": 12})")
            << QStringList{u"live"_s, u"Live classes"_s, u"<none>"_s, u"12"_s, u"<none>"_s};
        QTest::newRow("total null") << QByteArray(R"({"key": "cbt", "total": null, "new": 3})")
                                    << QStringList{u"cbt"_s, QString(), u"<none>"_s, u"3"_s, u"<none>"_s};
        QTest::newRow("total as a decimal text")
            << QByteArray(R"({"key": "schools", "total": "40"})")
            << QStringList{u"schools"_s, QString(), u"40"_s, u"0"_s, u"<none>"_s};
        QTest::newRow("total of another type is present: it reads 0")
            << QByteArray(R"({"key": "x", "total": "many", "new": 1})")
            << QStringList{u"x"_s, QString(), u"0"_s, u"1"_s, u"<none>"_s};
        QTest::newRow("change that is not a map: no chip")
            << QByteArray(R"({"key": "x", "change": "none"})")
            << QStringList{u"x"_s, QString(), u"<none>"_s, u"0"_s, u"<none>"_s};
        // An empty map is still a map, so the change exists with an empty direction and an empty
        // text, and the join gives " ". In the row above a text stands in its place and there is
        // no change at all.
        QTest::newRow("change an empty map: an empty chip")
            << QByteArray(R"({"key": "x", "change": {}})")
            << QStringList{u"x"_s, QString(), u"<none>"_s, u"0"_s, u" "_s};
    }
    void overviewFigures() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, fields);
        // The key "new" ends up in the field added, as new is a reserved word in C++ and cannot
        // name a field.
        const OverviewFigure figure = OverviewFigure::read(recordOf(json));
        QCOMPARE((QStringList{figure.key, figure.label, _shownNumber(figure.total),
                              QString::number(figure.added), _shownChange(figure.change)}),
                 fields);
    }

    void featureUse_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("fields"); // label, note, money, now, now text, change
        QTest::newRow("a count")
            << QByteArray(R"({"label": "Assignments", "note": "Handed in", "money": false, "now": 340,
                 "now_text": "340", "change": {"dir": "down", "text": "-3%"}})")
            << QStringList{u"Assignments"_s, u"Handed in"_s, u"false"_s, u"340"_s, u"340"_s, u"down -3%"_s};
        // The amount and its text come from two separate keys, and both have to pass through as
        // sent; the read does not build one from the other. The change is absent here and gives "
        // ", because a feature holds a plain change and not an optional one like an overview
        // figure.
        QTest::newRow("money")
            << QByteArray(R"({"label": "Fees", "money": true, "now": 900000, "now_text": "₦9,000.00"})")
            << QStringList{u"Fees"_s, QString(), u"true"_s, u"900000"_s, u"₦9,000.00"_s, u" "_s};
        // Three lenient guesses are ruled out at once: the text "true" does not switch money on,
        // 2.0 does not count as the integer 2 and gives 0, and a list in place of the change gives
        // a blank change.
        QTest::newRow("money only for the boolean true, change not a map reads empty")
            << QByteArray(R"({"label": "Fees", "money": "true", "now": 2.0, "change": [1]})")
            << QStringList{u"Fees"_s, QString(), u"false"_s, u"0"_s, QString(), u" "_s};
    }
    void featureUse() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, fields);
        const FeatureUse use = FeatureUse::read(recordOf(json));
        // The boolean is written out as "true" or "false" so that all six fields fit into one list
        // of texts, and a mismatch in any of them shows up in a single comparison.
        QCOMPARE(
            (QStringList{use.label, use.note, use.money ? u"true"_s : u"false"_s, QString::number(use.now),
                         use.nowText, use.change.dir + u" "_s + use.change.text}),
            fields);
    }

    void waitingApplications_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("professional");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QStringList>("texts"); // name, sub, created at, status
        QTest::newRow("an educator") << QByteArray(
                                            R"({"kind": "professional", "id": 9, "name": "Grace", "sub": "",
                 "created_at": "2025-03-04T11:00:00", "status": "pending"})")
                                     << true << qint64(9)
                                     << QStringList{u"Grace"_s, QString(), u"2025-03-04T11:00:00"_s,
                                                    u"pending"_s};
        // The kind alone decides between the two sorts of application, and anything but the exact
        // word "professional" makes an organisation. The value of "sub" plays no part in it and is
        // only passed on. The id sent as "12" reads as the integer 12.
        QTest::newRow("any other kind is an organisation")
            << QByteArray(R"({"kind": "other", "id": "12", "name": "Unity", "sub": "cbt_organisation"})")
            << false << qint64(12) << QStringList{u"Unity"_s, u"cbt_organisation"_s, u"<none>"_s, QString()};
        QTest::newRow("kind absent is an organisation")
            << QByteArray(R"({"name": "Sunrise", "created_at": null})") << false << qint64(0)
            << QStringList{u"Sunrise"_s, QString(), u"<none>"_s, QString()};
        // The comparison of the kind is case sensitive, so "Professional" with a capital letter
        // does not match and the item counts as an organisation.
        QTest::newRow("kind in other case is an organisation")
            << QByteArray(R"({"kind": "Professional"})") << false << qint64(0)
            << QStringList{QString(), QString(), u"<none>"_s, QString()};
    }
    void waitingApplications() {
        QFETCH(QByteArray, json);
        QFETCH(bool, professional);
        QFETCH(qint64, id);
        QFETCH(QStringList, texts);
        const WaitingApplication item = WaitingApplication::read(recordOf(json));
        QCOMPARE(item.isProfessional(), professional);
        QCOMPARE(item.id, id);
        QCOMPARE((QStringList{item.name, item.sub, _shownText(item.createdAt), item.status}), texts);
    }

    void overview_data() {
        QTest::addColumn<QByteArray>("json");
        // The first two entries are the chosen range's key and label, and they are there even when
        // empty; the keys of "ranges" follow. An answer without ranges therefore expects two empty
        // texts, not an empty list.
        QTest::addColumn<QStringList>("range");      // key, label, then the keys of "ranges"
        QTest::addColumn<QStringList>("attendance"); // percent, marked
        QTest::addColumn<QList<qint64>>("queue");    // institutions, professionals, suspended
        QTest::addColumn<QList<bool>>("can");        // institutions, users
        QTest::addColumn<QList<int>>("lists");       // kpis, signups, mix, features, review_queue, recent
        // The keys of "ranges" are expected as today, 7d, 30d, the order in which the JSON writes
        // them. Sorted keys would come out as 30d, 7d, today, so the read has to keep the order of
        // the object. The sizes at the end follow the column's order: one figure, two signups, one
        // mix entry, one feature, two waiting applications and one recent entry.
        QTest::newRow("everything") << QByteArray(R"({"range": {"key": "7d", "label": "7 DAYS"},
                 "ranges": {"today": "Today", "7d": "7 days", "30d": "30 days"},
                 "kpis": [{"key": "students"}], "attendance": {"percent": 87.5, "marked": 1200},
                 "queue": {"institutions": 3, "professionals": 4, "suspended": 2},
                 "signups": [{"label": "Mon", "n": 4, "long": "Monday"}, {"label": "Tue", "n": 1}],
                 "mix": [{"label": "Learner", "n": 9}], "features": [{"label": "Fees"}],
                 "can": {"institutions": true, "users": true},
                 "review_queue": [{"id": 1}, {"id": 2}], "recent": [{"label": "Signed in"}]})")
                                    << QStringList{u"7d"_s, u"7 DAYS"_s, u"today"_s, u"7d"_s, u"30d"_s}
                                    << QStringList{u"87.5"_s, u"1200"_s} << QList<qint64>{3, 4, 2}
                                    << QList<bool>{true, true} << QList<int>{1, 2, 1, 1, 2, 1};
        QTest::newRow("an empty answer")
            << QByteArray("{}") << QStringList{QString(), QString()} << QStringList{u"<none>"_s, u"0"_s}
            << QList<qint64>{0, 0, 0} << QList<bool>{false, false} << QList<int>{0, 0, 0, 0, 0, 0};
        // The overview is more forgiving than the list answers, where a wrongly typed "data"
        // throws. All six lists hold something else here, and each one reads as empty without
        // failing the answer.
        QTest::newRow("mistyped lists read as empty, not as a failure")
            << QByteArray(R"({"kpis": "many", "signups": {"a": 1}, "mix": 3, "features": true,
                 "review_queue": "none", "recent": 7})")
            << QStringList{QString(), QString()} << QStringList{u"<none>"_s, u"0"_s} << QList<qint64>{0, 0, 0}
            << QList<bool>{false, false} << QList<int>{0, 0, 0, 0, 0, 0};
        // The percentage is kept as text so that its written form survives: 3.0 gives "3.0" here,
        // and the integer 3 in the next row gives "3". The count beside it is a true integer, and
        // its decimal text "7" reads as 7.
        QTest::newRow("a whole percent keeps its text form: 3 and 3.0 differ")
            << QByteArray(R"({"attendance": {"percent": 3.0, "marked": "7"}})")
            << QStringList{QString(), QString()} << QStringList{u"3.0"_s, u"7"_s} << QList<qint64>{0, 0, 0}
            << QList<bool>{false, false} << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("an integer percent")
            << QByteArray(R"({"attendance": {"percent": 3}})") << QStringList{QString(), QString()}
            << QStringList{u"3"_s, u"0"_s} << QList<qint64>{0, 0, 0} << QList<bool>{false, false}
            << QList<int>{0, 0, 0, 0, 0, 0};
        // The two attendance values are read independently. A null percentage gives no value,
        // which is different from 0, and the 5 marked beside it is kept.
        QTest::newRow("percent null: nothing to measure")
            << QByteArray(R"({"attendance": {"percent": null, "marked": 5}})")
            << QStringList{QString(), QString()} << QStringList{u"<none>"_s, u"5"_s} << QList<qint64>{0, 0, 0}
            << QList<bool>{false, false} << QList<int>{0, 0, 0, 0, 0, 0};
        // The five keys that should hold maps hold a text, a list, a number, another list and a
        // boolean. Each is treated like an empty map, so the expected fields equal those of the
        // empty answer.
        QTest::newRow("maps that are not maps read as empty maps")
            << QByteArray(
                   R"({"range": "7d", "ranges": ["today"], "attendance": 5, "queue": [3], "can": true})")
            << QStringList{QString(), QString()} << QStringList{u"<none>"_s, u"0"_s} << QList<qint64>{0, 0, 0}
            << QList<bool>{false, false} << QList<int>{0, 0, 0, 0, 0, 0};
        // A right needs the JSON boolean true. The text "true" and the number 1 both leave it off,
        // so an answer of the wrong type cannot switch a right on.
        QTest::newRow("rights only for the boolean true")
            << QByteArray(R"({"can": {"institutions": "true", "users": 1}})")
            << QStringList{QString(), QString()} << QStringList{u"<none>"_s, u"0"_s} << QList<qint64>{0, 0, 0}
            << QList<bool>{false, false} << QList<int>{0, 0, 0, 0, 0, 0};
    }
    void overview() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, range);
        QFETCH(QStringList, attendance);
        QFETCH(QList<qint64>, queue);
        QFETCH(QList<bool>, can);
        QFETCH(QList<int>, lists);
        const AdminOverview o = AdminOverview::read(recordOf(json));
        // The key and label are put in front of the range keys to match the column's layout. The
        // round brackets of QStringList({...}) keep the comma inside from splitting the macro's
        // arguments.
        QCOMPARE(QStringList({o.rangeKey, o.rangeLabel}) + o.rangeKeys, range);
        QCOMPARE((QStringList{_shownText(o.attendancePercent), QString::number(o.attendanceMarked)}),
                 attendance);
        QCOMPARE((QList<qint64>{o.waitingInstitutions, o.waitingProfessionals, o.suspended}), queue);
        QCOMPARE((QList<bool>{o.canInstitutions, o.canUsers}), can);
        // List sizes are qsizetype, and a braced list of int does not accept a wider variable
        // without a cast, as that would be a narrowing conversion.
        QCOMPARE((QList<int>{int(o.figures.size()), int(o.signups.size()), int(o.mix.size()),
                             int(o.features.size()), int(o.reviewQueue.size()), int(o.recent.size())}),
                 lists);
        // The fixed values belong to the row "everything", the one row that sends signups. Another
        // row with signups would have to start with Monday and 4 too, or these values would have
        // to become a column. The guard is needed because first() must not be called on an empty
        // list.
        if (!o.signups.isEmpty()) {
            QCOMPARE(o.signups.first().longLabel, u"Monday"_s);
            QCOMPARE(o.signups.first().n, qint64(4));
        }
    }

    // --- review queues ---

    void applicationRows_data() {
        QTest::addColumn<QByteArray>("json");
        // One row type serves schools and educators, so the list of texts holds the fields of
        // both. Keys that one sort does not send stay empty, or 0 among the numbers: the school
        // has no email or expertise, the educator no type, state or representative.
        QTest::addColumn<QStringList>(
            "texts"); // name, status, created at, type, state, representative, email, expertise
        QTest::addColumn<QList<qint64>>("numbers"); // id, students, teachers
        QTest::newRow("a school")
            << QByteArray(
                   R"({"id": 4, "name": "Unity", "status": "approved", "created_at": "2025-03-01T09:00:00",
                 "type": "school", "state": "Lagos", "representative": "Musa", "students": 120, "teachers": 8})")
            << QStringList{u"Unity"_s,  u"approved"_s, u"2025-03-01T09:00:00"_s,
                           u"school"_s, u"Lagos"_s,    u"Musa"_s,
                           QString(),   QString()}
            << QList<qint64>{4, 120, 8};
        QTest::newRow("an educator")
            << QByteArray(R"({"id": 1, "name": "grace", "status": "pending", "email": "g@x.test",
                 "expertise": "Maths"})")
            << QStringList{u"grace"_s, u"pending"_s, u"<none>"_s,   QString(),
                           QString(),  QString(),    u"g@x.test"_s, u"Maths"_s}
            << QList<qint64>{1, 0, 0};
        // The null creation time gives no value, while the null state gives an empty text, because
        // only the time is optional here. "many" is no integer, so students reads 0.
        QTest::newRow("absent and null keys")
            << QByteArray(R"({"name": "Unity", "created_at": null, "state": null, "students": "many"})")
            << QStringList{u"Unity"_s, QString(), u"<none>"_s, QString(),
                           QString(),  QString(), QString(),   QString()}
            << QList<qint64>{0, 0, 0};
    }
    void applicationRows() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, texts);
        QFETCH(QList<qint64>, numbers);
        const ApplicationRow row = ApplicationRow::read(recordOf(json));
        QCOMPARE((QStringList{row.name, row.status, _shownText(row.createdAt), row.type, row.state,
                              row.representative, row.email, row.expertise}),
                 texts);
        QCOMPARE((QList<qint64>{row.id, row.students, row.teachers}), numbers);
    }

    void reviewCounts_data() {
        QTest::addColumn<QByteArray>("counts");
        QTest::addColumn<QStringList>("shown"); // pending, approved, suspended
        QTest::addColumn<qint64>("all");
        // The sum covers the values of the map that are integers: 3 + 10 = 13, with "x" left out.
        // The suspended count is absent and shows as "0".
        QTest::newRow("integers add up; other values add nothing")
            << QByteArray(R"({"pending": 3, "approved": 10, "odd": "x"})")
            << QStringList{u"3"_s, u"10"_s, u"0"_s} << qint64(13);
        // What is shown and what is added follow different rules. 3.0 is shown as written, but it
        // is not an integer for the sum, so all is 2 and not 5.
        QTest::newRow("a whole number written 3.0 shows so and adds nothing")
            << QByteArray(R"({"pending": 3.0, "approved": 2})") << QStringList{u"3.0"_s, u"2"_s, u"0"_s}
            << qint64(2);
        // Here the decimal text does not count as a number, unlike in the paging: "7" is shown but
        // adds nothing, which leaves all at 0. A null that is present shows as the text "null",
        // whereas the absent approved count shows as "0".
        QTest::newRow("a decimal text shows as sent and adds nothing")
            << QByteArray(R"({"pending": "7", "suspended": null})") << QStringList{u"7"_s, u"0"_s, u"null"_s}
            << qint64(0);
        QTest::newRow("none") << QByteArray("{}") << QStringList{u"0"_s, u"0"_s, u"0"_s} << qint64(0);
    }
    void reviewCounts() {
        QFETCH(QByteArray, counts);
        QFETCH(QStringList, shown);
        QFETCH(qint64, all);
        const ReviewCounts read = ReviewCounts::read(recordOf(counts));
        QCOMPARE((QStringList{read.of(u"pending"_s), read.of(u"approved"_s), read.of(u"suspended"_s)}),
                 shown);
        QCOMPARE(read.all, all);
    }

    // Complements reviewCounts, which hands the map of counts straight to its read; here the map
    // is reached through a whole queue answer. In the second answer the 2 sits in a list, and
    // neither the pending figure nor the sum may pick it up.
    void reviewQueueCounts() {
        // The counts come from "meta"; counts that are not a map count nothing.
        const ReviewQueue queue =
            ReviewQueue::read(recordOf(R"({"data": [], "meta": {"counts": {"pending": 2}}})"));
        QCOMPARE(queue.counts.of(u"pending"_s), u"2"_s);
        QCOMPARE(queue.counts.all, qint64(2));
        const ReviewQueue mistyped = ReviewQueue::read(recordOf(R"({"meta": {"counts": [2]}})"));
        QCOMPARE(mistyped.counts.of(u"pending"_s), u"0"_s);
        QCOMPARE(mistyped.counts.all, qint64(0));
    }

    // --- one application ---

    void applications_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("decision");     // by, at and reason joined by "|"
        QTest::addColumn<QStringList>("optional"); // contact phone, registration number, phone, joined at
        // The empty reason leaves the joined text ending in a bar, which shows that the decision
        // exists and its reason is blank. The null contact phone reads as no value, the same as
        // the absent phone.
        QTest::newRow("a school with a decision")
            << QByteArray(R"({"name": "Sunrise", "choices": ["approve", "reject"], "contact_phone": null,
                 "registration_number": "RC 1", "decision": {"by": "Tunde", "at": "2025-03-02T12:00:00",
                 "reason": ""}, "documents": [], "history": []})")
            << false << QStringList{u"approve"_s, u"reject"_s} << u"Tunde|2025-03-02T12:00:00|"_s
            << QStringList{u"<none>"_s, u"RC 1"_s, u"<none>"_s, u"<none>"_s};
        QTest::newRow("choices absent, lists absent")
            << QByteArray(R"({"name": "Sunrise"})") << false << QStringList{} << u"<none>"_s
            << QStringList{u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s};
        QTest::newRow("choices null")
            << QByteArray(R"({"choices": null})") << false << QStringList{} << u"<none>"_s
            << QStringList{u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s};
        // A wrongly typed "choices" only leaves no choices, while a wrongly typed "documents" or
        // "history" fails the whole read in the last two rows. Moving one of these keys to the
        // other rule would break a row here.
        QTest::newRow("choices a text: none")
            << QByteArray(R"({"choices": "approve"})") << false << QStringList{} << u"<none>"_s
            << QStringList{u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s};
        // Items that are not texts are skipped one by one, and the remaining ones keep their
        // order: of the five items the 1 and the null go, leaving suspend, archive, approve. An
        // unfamiliar word is not filtered out by the read.
        QTest::newRow("only the texts of choices, in order")
            << QByteArray(R"({"choices": [1, "suspend", null, "archive", "approve"]})") << false
            << QStringList{u"suspend"_s, u"archive"_s, u"approve"_s} << u"<none>"_s
            << QStringList{u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s};
        QTest::newRow("decision that is not a map: none")
            << QByteArray(R"({"decision": "approved"})") << false << QStringList{} << u"<none>"_s
            << QStringList{u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s};
        QTest::newRow("an educator's texts, numbers in their text form")
            << QByteArray(R"({"phone": 8031234567, "joined_at": "2024-01-05T10:00:00",
                 "decision": {"by": "Ada", "at": null, "reason": "Fine"}})")
            << false << QStringList{} << u"Ada|<none>|Fine"_s
            << QStringList{u"<none>"_s, u"<none>"_s, u"8031234567"_s, u"2024-01-05T10:00:00"_s};
        QTest::newRow("documents not a list: fails") << QByteArray(R"({"documents": {"name": "a.pdf"}})")
                                                     << true << QStringList{} << QString() << QStringList{};
        // An empty but valid "documents" is sent along, so the failure can only come from
        // "history".
        QTest::newRow("history not a list: fails") << QByteArray(R"({"documents": [], "history": "none"})")
                                                   << true << QStringList{} << QString() << QStringList{};
    }
    void applications() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(QStringList, choices);
        QFETCH(QString, decision);
        QFETCH(QStringList, optional);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, AdminApplication::read(recordOf(json)));
            return;
        }
        const AdminApplication a = AdminApplication::read(recordOf(json));
        QCOMPARE(a.choices, choices);
        // The whole decision is folded into one text, so a single column can state both whether
        // there is one and what it holds. The optional is tested first, as reading through an
        // empty one is undefined behaviour.
        const QString decided =
            a.decision
                ? QStringList{a.decision->by, _shownText(a.decision->at), a.decision->reason}.join(u'|')
                : u"<none>"_s;
        QCOMPARE(decided, decision);
        QCOMPARE((QStringList{_shownText(a.contactPhone), _shownText(a.registrationNumber),
                              _shownText(a.phone), _shownText(a.joinedAt)}),
                 optional);
    }

    void applicationDocuments_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("texts"); // name, url, type, uploaded at
        QTest::addColumn<qint64>("size");
        // The document's name contains a colon and a slash and is expected back unchanged, so the
        // read does not turn it into a file name that could be saved.
        QTest::newRow("every key")
            << QByteArray(R"({"name": "licence: a/b.pdf", "type": "operating_licence", "size": 2048,
                 "uploaded_at": "2025-03-02T08:00:00", "url": "/api/v1/admin/documents/7"})")
            << QStringList{u"licence: a/b.pdf"_s, u"/api/v1/admin/documents/7"_s, u"operating_licence"_s,
                           u"2025-03-02T08:00:00"_s}
            << qint64(2048);
        QTest::newRow("size as a decimal text, time null")
            << QByteArray(R"({"name": "cv.pdf", "size": "512", "uploaded_at": null})")
            << QStringList{u"cv.pdf"_s, QString(), QString(), u"<none>"_s} << qint64(512);
        QTest::newRow("nothing") << QByteArray("{}")
                                 << QStringList{QString(), QString(), QString(), u"<none>"_s} << qint64(0);
    }
    void applicationDocuments() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, texts);
        QFETCH(qint64, size);
        const ApplicationDocument document = ApplicationDocument::read(recordOf(json));
        // The name and the address sit in the nested file value, while type, time and size belong
        // to the document itself.
        QCOMPARE((QStringList{document.file.name, document.file.url, document.type,
                              _shownText(document.uploadedAt)}),
                 texts);
        QCOMPARE(document.size, size);
    }

    // --- accounts ---

    void accountRows_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QStringList>("texts"); // name, email, account type, last login, status
        QTest::newRow("signed in")
            << QByteArray(R"({"id": 4, "name": "Segun", "email": "segun@x.test", "account_type": "learner",
                 "last_login_at": "2025-03-04T10:00:00", "status": "suspended"})")
            << qint64(4)
            << QStringList{u"Segun"_s, u"segun@x.test"_s, u"learner"_s, u"2025-03-04T10:00:00"_s,
                           u"suspended"_s};
        QTest::newRow("never signed in: null")
            << QByteArray(R"({"id": 3, "name": "tolu", "email": "", "account_type": "managed_child",
                 "last_login_at": null, "status": "active"})")
            << qint64(3) << QStringList{u"tolu"_s, QString(), u"managed_child"_s, u"<none>"_s, u"active"_s};
        QTest::newRow("an empty sign-in time is a time")
            << QByteArray(R"({"id": "5", "last_login_at": ""})") << qint64(5)
            << QStringList{QString(), QString(), QString(), QString(), QString()};
        QTest::newRow("never signed in: absent")
            << QByteArray("{}") << qint64(0)
            << QStringList{QString(), QString(), QString(), u"<none>"_s, QString()};
    }
    void accountRows() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QStringList, texts);
        const AccountRow row = AccountRow::read(recordOf(json));
        QCOMPARE(row.id, id);
        QCOMPARE((QStringList{row.name, row.email, row.accountType, _shownText(row.lastLoginAt), row.status}),
                 texts);
    }

    void accounts_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QList<bool>>("flags"); // can suspend, mfa, email verified
        QTest::addColumn<QStringList>("texts"); // children, last login, suspended reason, app devices
        QTest::addColumn<QStringList>("roles"); // name|institution|scope
        // Each role becomes one text with two bars, so a missing part remains visible: a role
        // without an institution gives "Helper||family".
        QTest::newRow("everything")
            << QByteArray(R"({"name": "Kemi", "can_suspend": true, "mfa": true, "email_verified": false,
                 "app_devices": 2, "last_login_at": "2025-03-04T10:00:00", "suspended_reason": "Spam sent",
                 "children": 2, "roles": [{"name": "Student", "institution": "Riverside", "scope": "school"},
                 {"name": "Helper", "scope": "family"}], "history": [{"label": "Signed in"}]})")
            << false << QList<bool>{true, true, false}
            << QStringList{u"2"_s, u"2025-03-04T10:00:00"_s, u"Spam sent"_s, u"2"_s}
            << QStringList{u"Student|Riverside|school"_s, u"Helper||family"_s};
        // The text "true", the number 1 and null are three values that a looser conversion might
        // accept or reject differently; all of them read as false here.
        QTest::newRow("flags only for the boolean true")
            << QByteArray(R"({"can_suspend": "true", "mfa": 1, "email_verified": null})") << false
            << QList<bool>{false, false, false} << QStringList{u"<none>"_s, u"<none>"_s, QString(), u"0"_s}
            << QStringList{};
        QTest::newRow("children null: no link")
            << QByteArray(R"({"children": null, "last_login_at": null, "app_devices": "3"})") << false
            << QList<bool>{false, false, false} << QStringList{u"<none>"_s, u"<none>"_s, QString(), u"3"_s}
            << QStringList{};
        QTest::newRow("children 0 is a link")
            << QByteArray(R"({"children": 0})") << false << QList<bool>{false, false, false}
            << QStringList{u"0"_s, u"<none>"_s, QString(), u"0"_s} << QStringList{};
        QTest::newRow("children as a decimal text")
            << QByteArray(R"({"children": "4"})") << false << QList<bool>{false, false, false}
            << QStringList{u"4"_s, u"<none>"_s, QString(), u"0"_s} << QStringList{};
        QTest::newRow("roles not a list: fails")
            << QByteArray(R"({"roles": "admin"})") << true << QList<bool>{} << QStringList{} << QStringList{};
        // The valid empty "roles" leaves "history" as the only possible cause of the failure.
        QTest::newRow("history not a list: fails")
            << QByteArray(R"({"roles": [], "history": {"label": "x"}})") << true << QList<bool>{}
            << QStringList{} << QStringList{};
    }
    void accounts() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(QList<bool>, flags);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, roles);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, AdminAccount::read(recordOf(json)));
            return;
        }
        const AdminAccount a = AdminAccount::read(recordOf(json));
        QCOMPARE((QList<bool>{a.canSuspend, a.mfa, a.emailVerified}), flags);
        QCOMPARE((QStringList{_shownNumber(a.children), _shownText(a.lastLoginAt), a.suspendedReason,
                              QString::number(a.appDevices)}),
                 texts);
        // The roles are joined in the order in which they were read, so the comparison checks
        // their order as well as their content.
        QStringList read;
        for (const AccountRole& role : a.roles)
            read << role.name + u"|"_s + role.institution + u"|"_s + role.scope;
        QCOMPARE(read, roles);
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestRecordsConsole)
#include "test_records_console.moc"
