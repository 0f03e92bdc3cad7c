// When the watch reminds of what: the reminder plan made from the times in the
// home answer, and what each note says at the moment it goes out.

#include "notify/notes.h"
#include "notify/reminders.h"
#include "platform/config.h"
#include "runner/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime t0(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC);

QString at(qint64 secondsFromT0) {
    return t0.addSecs(secondsFromT0).toString(Qt::ISODate);
}

WatchedClass klass(qint64 id, qint64 startsIn, QString status = u"scheduled"_s) {
    LiveClass live;
    live.id = id;
    live.title = u"Fractions revision"_s;
    live.status = status;
    live.startsAt = at(startsIn);
    live.className = u"JSS 2 Gold"_s;
    live.schoolSlug = u"north-high"_s;
    return {live, {}, 0};
}

WorkItem work(qint64 id, qint64 dueIn, bool handedIn = false) {
    WorkItem w;
    w.id = id;
    w.title = u"Essay on rivers"_s;
    w.schoolSlug = u"north-high"_s;
    w.dueAt = at(dueIn);
    w.handedIn = handedIn;
    return w;
}

// "what@seconds from t0" of each reminder, in the plan's order.
QStringList planned(const ReminderPlan& plan) {
    QStringList out;
    for (const Reminder& r : plan.pending()) {
        static const char* names[] = {"soon", "now", "24h", "1h"};
        out << u"%1:%2@%3"_s.arg(r.item.section(u':', 0, 0), QLatin1String(names[int(r.what)]),
                                 QString::number(t0.secsTo(r.at)));
    }
    return out;
}

} // namespace

class TestReminderPlan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Config::set({u"https://learn.example.org"_s, u"help@example.org"_s}); }

    void firstLook_data() {
        QTest::addColumn<Upcoming>("upcoming");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a class in ten minutes: both moments ahead")
            << Upcoming{{klass(1, 600)}, {}} << QStringList{u"class:soon@300"_s, u"class:now@600"_s};
        QTest::newRow("a class in three minutes: only its start")
            << Upcoming{{klass(1, 180)}, {}} << QStringList{u"class:now@180"_s};
        QTest::newRow("a class on now, a cancelled and an ended one: nothing")
            << Upcoming{{klass(1, -60, u"live"_s), klass(2, 600, u"cancelled"_s), klass(3, 600, u"ended"_s)},
                        {}}
            << QStringList{};
        QTest::newRow("a class without a readable start: nothing") << [] {
            WatchedClass c = klass(1, 600);
            c.live.startsAt = u"soon"_s;
            return Upcoming{{c}, {}};
        }() << QStringList{};
        QTest::newRow("work due in two days: both reminders ahead")
            << Upcoming{{}, {work(9, 2 * 86400)}} << QStringList{u"work:24h@86400"_s, u"work:1h@169200"_s};
        QTest::newRow("work due in five hours: the hour's reminder only")
            << Upcoming{{}, {work(9, 5 * 3600)}} << QStringList{u"work:1h@14400"_s};
        QTest::newRow("work handed in, or without a deadline: nothing") << [] {
            WorkItem open = work(10, 5 * 3600);
            open.dueAt.reset();
            return Upcoming{{}, {work(9, 5 * 3600, true), open}};
        }() << QStringList{};
    }
    void firstLook() {
        QFETCH(Upcoming, upcoming);
        QFETCH(QStringList, expected);
        ReminderPlan plan;
        plan.update(upcoming, t0);
        QCOMPARE(planned(plan), expected);
    }

    // Something that turns up after the first look is told at once (its moment
    // is past) while it still holds.
    void laterArrivals_data() {
        QTest::addColumn<Upcoming>("arrives");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a class starting in three minutes: told now, then at its start")
            << Upcoming{{klass(2, 180)}, {}} << QStringList{u"class:soon@-120"_s, u"class:now@180"_s};
        QTest::newRow("a class that started a minute ago: starting now")
            << Upcoming{{klass(2, -60)}, {}} << QStringList{u"class:now@-60"_s};
        QTest::newRow("a class that started five minutes ago: too late")
            << Upcoming{{klass(2, -300)}, {}} << QStringList{};
        QTest::newRow("work due in 20 hours: told now, and an hour before")
            << Upcoming{{}, {work(9, 20 * 3600)}} << QStringList{u"work:24h@-14400"_s, u"work:1h@68400"_s};
        QTest::newRow("work due in 30 minutes: only the hour's reminder")
            << Upcoming{{}, {work(9, 1800)}} << QStringList{u"work:1h@-1800"_s};
    }
    void laterArrivals() {
        QFETCH(Upcoming, arrives);
        QFETCH(QStringList, expected);
        ReminderPlan plan;
        plan.update({}, t0.addSecs(-600)); // the first look, ten minutes ago
        plan.update(arrives, t0);
        QCOMPARE(planned(plan), expected);
        if (!expected.isEmpty())
            QCOMPARE(plan.takeDue(t0).size(), 1);
    }

    void eachMomentIsToldOnce() {
        ReminderPlan plan;
        const Upcoming upcoming{{klass(1, 600)}, {}};
        plan.update(upcoming, t0);
        QCOMPARE(plan.takeDue(t0.addSecs(299)).size(), 1); // a second early is on time
        QCOMPARE(plan.next(), t0.addSecs(600));
        // The same answer read again does not bring the told moment back.
        plan.update(upcoming, t0.addSecs(310));
        QCOMPARE(planned(plan), QStringList{u"class:now@600"_s});
        // A class moved later is a new start: both its moments again.
        plan.update({{klass(1, 1800)}, {}}, t0.addSecs(320));
        QCOMPARE(planned(plan), (QStringList{u"class:soon@1500"_s, u"class:now@1800"_s}));
        // A class called off takes its reminders with it.
        plan.update({{klass(1, 1800, u"cancelled"_s)}, {}}, t0.addSecs(330));
        QVERIFY(plan.pending().isEmpty());
        QVERIFY(!plan.next());
    }

    void aTimerComingLateTellsOnlyWhatStillHolds() {
        ReminderPlan plan;
        plan.update({{klass(1, 600)}, {work(9, 2 * 3600)}}, t0);
        // The computer slept through the class's start and two minutes beyond it.
        const QList<Reminder> due = plan.takeDue(t0.addSecs(600 + 150));
        QCOMPARE(due.size(), 0);
        QCOMPARE(planned(plan), QStringList{u"work:1h@3600"_s});
    }

    void whatTheNotesSay_data() {
        QTest::addColumn<Reminder::What>("what");
        QTest::addColumn<qint64>("secondsBefore");
        QTest::addColumn<QString>("title");
        QTest::newRow("five minutes to a class")
            << Reminder::What::classSoon << qint64(300) << u"Live class in 5 minutes"_s;
        QTest::newRow("a part minute counts whole")
            << Reminder::What::classSoon << qint64(299) << u"Live class in 5 minutes"_s;
        QTest::newRow("one minute") << Reminder::What::classSoon << qint64(45) << u"Live class in 1 minute"_s;
        QTest::newRow("a class starting")
            << Reminder::What::classNow << qint64(0) << u"Live class starting now"_s;
        QTest::newRow("a day to the deadline")
            << Reminder::What::dueTomorrow << qint64(86400) << u"Work due in 24 hours"_s;
        QTest::newRow("twenty hours")
            << Reminder::What::dueTomorrow << qint64(20 * 3600 + 100) << u"Work due in 20 hours"_s;
        QTest::newRow("an hour") << Reminder::What::dueSoon << qint64(3600) << u"Work due in 1 hour"_s;
        QTest::newRow("half an hour")
            << Reminder::What::dueSoon << qint64(1800) << u"Work due in 30 minutes"_s;
    }
    void whatTheNotesSay() {
        QFETCH(Reminder::What, what);
        QFETCH(qint64, secondsBefore);
        QFETCH(QString, title);
        Reminder r;
        r.what = what;
        r.start = t0;
        r.klass = klass(42, 0);
        r.work = work(9, 0);
        const QDateTime now = t0.addSecs(-secondsBefore);
        const Notes::Planned planned = r.isClass() ? Notes::forClass(r, now) : Notes::forWork(r, now);
        QCOMPARE(planned.note.title, title);
        if (r.isClass()) {
            QCOMPARE(planned.room, QUrl(u"https://learn.example.org/i/north-high/live/42"_s));
            QCOMPARE(planned.link, AppLink::toPage(u"live"_s, u"north-high"_s));
        } else {
            QCOMPARE(planned.link, AppLink::toAssignment(u"north-high"_s, 9));
        }
    }

    void aChildsClassNamesTheChild_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("named") << u"Tolu"_s << u"Tolu's live class in 5 minutes"_s;
        QTest::newRow("without a name") << QString() << u"Your child's live class in 5 minutes"_s;
    }
    void aChildsClassNamesTheChild() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        Reminder r;
        r.what = Reminder::What::classSoon;
        r.start = t0;
        r.klass = klass(42, 0);
        r.klass.childName = name;
        r.klass.childId = 5;
        const Notes::Planned planned = Notes::forClass(r, t0.addSecs(-300));
        QCOMPARE(planned.note.title, title);
        QVERIFY(!planned.room.isValid());
        QCOMPARE(planned.link, AppLink::toChild(5));
    }

    void alertsSayTheNewestAndHowManyMore_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("texts");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("one") << qint64(1) << true << u"Marks released"_s << u"Algebra is marked."_s;
        QTest::newRow("three") << qint64(3) << true << u"Marks released and 2 more"_s
                               << u"Algebra is marked."_s;
        QTest::newRow("texts off") << qint64(3) << false << u"You have new alerts"_s << QString();
    }
    void alertsSayTheNewestAndHowManyMore() {
        QFETCH(qint64, count);
        QFETCH(bool, texts);
        QFETCH(QString, title);
        QFETCH(QString, body);
        const Notes::Planned planned =
            Notes::forAlerts({u"Marks released"_s, u"Algebra is marked."_s}, count, texts);
        QCOMPARE(planned.note.title, title);
        QCOMPARE(planned.note.body, body);
        QCOMPARE(planned.link, AppLink::toPage(u"notifications"_s));
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestReminderPlan)
#include "test_reminder_plan.moc"
