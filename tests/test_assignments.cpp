// The assignments list, one assignment's page and handing in: from the
// service's answers to what the learner sees and what is sent.

#include "learning/assignments.h"

#include "api/api.h"
#include "learning/file_chips.h"
#include "learning/hand_in.h"
#include "records/shapes.h"
#include "session/session.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/elided_label.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/pill.h"
#include "ui/row_list.h"
#include "ui/section.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Wraps an error object in the envelope the service uses for refusals, so {"code": "closed"} goes
// out as {"error": {"code": "closed"}}. The failure cases send it with status 422.
QByteArray _errorJson(const Json& error) {
    return QByteArray::fromStdString(Json{{"error", error}}.dump());
}

// Assignment 5, open, both kinds of work, nothing handed in; each case changes what it needs.
Json _assignment(const Json& more = Json::object()) {
    // Note the null submission: the page takes that as nothing handed in yet and offers the first
    // hand-in form.
    Json a = Json::parse(R"({"id": 5, "title": "Fractions worksheet", "due_at": "2025-03-05T15:05:00",
        "max_score": 20, "allow_late": false, "instructions": "Answer all questions.", "files": [],
        "open": true, "status": "open", "submission_type": "both", "submission": null})");
    // The merge works on top-level keys only: a key in the argument replaces the whole value here.
    // Passing {"submission": {"can_change": true}} therefore gives a submission with that one key,
    // and passing {"due_at": null} stores a null instead of dropping the key.
    a.update(more);
    return a;
}

// A hand-in of version 1 with files 3 and 7.
Json _submission(const Json& more = Json::object()) {
    // The second file's size is text and its address already carries the /api/v1 prefix, while the
    // first file has a numeric size and no prefix. Cases that use both files thereby cover both
    // forms; "4096" must still be shown as 4 KB.
    Json s = Json::parse(R"({"submitted_at": "2025-03-03T09:30:00", "late": false, "revision": 1,
        "marked": false, "score": null, "feedback": "", "body": "My answer", "can_change": true,
        "files": [{"id": 3, "name": "page1.png", "size": 2048, "url": "/schools/north/assignments/5/files/3"},
                  {"id": 7, "name": "page2.png", "size": "4096", "url": "/api/v1/schools/north/assignments/5/files/7"}]})");
    // Also a top-level merge, so {"files": []} removes both files and {"body": ""} removes only
    // the text. Whatever a case leaves out keeps the value above, for example a null score and
    // can_change true.
    s.update(more);
    return s;
}

// Flattens a multipart request into one string per part so that names, order and content compare
// in one go. A part with a file name becomes name=filename, as in "work[]=a.pdf"; one without
// becomes name:body, as in "body:Done". File bytes are left out, so cases that care about them
// compare the parts themselves.
QStringList _partNames(const QList<ScriptedServer::Part>& parts) {
    QStringList names;
    for (const auto& part : parts)
        names << part.name +
                     (part.filename ? u"="_s + *part.filename : u":"_s + QString::fromUtf8(part.body));
    return names;
}

} // namespace

// Qt Test runs each private slot as a case, and a slot ending in _data supplies the rows for the
// slot of the same name. QObject has to stay the first base because moc requires it. The helpers
// sit in the plain private part so that they aren't run as cases. Most cases script the server's
// answers, open a page through a helper, act on widgets found by object name, then check the
// widgets and the recorded requests.
class TestAssignments : public QObject, PageFixture {
    Q_OBJECT

private:
    // Opens the list with the given items as the service's answer. The answer is scripted before
    // the page exists so that it is ready whenever the page asks. The check macros return from the
    // function they are in without a value, so they can't be used here; a load that doesn't finish
    // gives null, and the caller has to check for it.
    AssignmentsPage* _listPage(const Json& items) {
        server_->on("GET", "/api/v1/schools/north/assignments", 200, dataAnswer(items));
        auto* page = new AssignmentsPage(session_, u"north"_s);
        stack_->setRoot(page);
        return waitLoaded(page) ? page : nullptr;
    }

    // Opens assignment 5 of the school "north", the same id and school that the scripted addresses
    // use. Null means that loading didn't finish. A later call within a case sets a new root page,
    // so continue with the pointer from the latest call.
    AssignmentPage* _page(const Json& assignment) {
        server_->on("GET", "/api/v1/schools/north/assignments/5", 200, dataAnswer(assignment));
        auto* page = new AssignmentPage(session_, u"north"_s, 5);
        stack_->setRoot(page);
        return waitLoaded(page) ? page : nullptr;
    }

    // Gives null when the page has no button of that name, which some cases rely on to tell a
    // missing button from a hidden one.
    static QPushButton* _button(QWidget* page, const QString& name) {
        return page->findChild<QPushButton*>(name);
    }

    // Finds the chip of a file that is already handed in, by its id. The search starts at the form
    // because the "your-work" section lists the same files in chips without a remove action, and a
    // click meant to mark a removal would have nothing to hit there. Null if there is no form or
    // no chip with that id.
    static FileChip* _handedInChip(QWidget* page, qint64 id) {
        auto* form = page->findChild<HandInForm*>();
        if (!form)
            return nullptr;
        for (FileChip* chip : form->findChildren<FileChip*>(u"file-chip"_s))
            if (chip->property("fileId").toLongLong() == id)
                return chip;
        return nullptr;
    }

private slots:
    // Qt Test calls this before every case and again before every data row, so scripted answers,
    // requests and notices are set up anew for each row.
    void init() {
        setUp({.window = {1280, 820}, .deadline = 10s});
        session_->api().setToken(u"t1"_s);
    }
    void cleanup() { tearDown(); }

    // --- the list ---

    // The title is copied into messages and searches: it can be selected.
    void titleCanBeCopied() {
        AssignmentPage* page = _page(_assignment());
        QVERIFY(page);
        auto* title = page->findChild<QLabel*>(u"page-title"_s);
        QVERIFY(title);
        // Comparing the copied text with the label's own would also succeed if both were empty,
        // which is why the next check asks for a title that isn't.
        QCOMPARE(selectAndCopy(title), title->text());
        QVERIFY(!title->text().isEmpty());
    }

    // Any state outside the five known words gets the neutral tone, including an empty one and a
    // known word in another case: "due" warns, "Due" does not.
    void stateTones_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<Tone>("tone");
        QTest::newRow("graded") << u"graded"_s << Tone::good;
        QTest::newRow("submitted") << u"submitted"_s << Tone::info;
        QTest::newRow("late") << u"late"_s << Tone::info;
        QTest::newRow("missing") << u"missing"_s << Tone::bad;
        QTest::newRow("due") << u"due"_s << Tone::warn;
        QTest::newRow("another word") << u"excused"_s << Tone::neutral;
        QTest::newRow("empty") << QString() << Tone::neutral;
        QTest::newRow("case matters") << u"Due"_s << Tone::neutral;
    }
    void stateTones() {
        QFETCH(QString, state);
        QFETCH(Tone, tone);
        QCOMPARE(stateTone(state), tone);
    }

    // An item belongs to "to do" when its state is "due", or when its state is "missing" and its
    // label is exactly "Overdue". Everything else is past, and each group keeps the order in which
    // the service sent the items.
    void split_data() {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QStringList>("toDo");
        QTest::addColumn<QStringList>("past");
        // A and D share the state "missing" and differ only in label: A is "Overdue" and still to
        // do, D is "Missing" and past. With C, which is due, that leaves A, C to do and B, D, E, F
        // past.
        QTest::newRow("due and overdue to do, in the service's order")
            << QByteArray(R"([{"title": "A", "state": "missing", "state_label": "Overdue"},
                             {"title": "B", "state": "submitted", "state_label": "Handed in"},
                             {"title": "C", "state": "due", "state_label": "Due"},
                             {"title": "D", "state": "missing", "state_label": "Missing"},
                             {"title": "E", "state": "graded", "state_label": "Marked"},
                             {"title": "F", "state": "late", "state_label": "Handed in late"}])")
            << QStringList{u"A"_s, u"C"_s} << QStringList{u"B"_s, u"D"_s, u"E"_s, u"F"_s};
        // The label alone isn't enough: a "late" item labelled "Overdue" stays in the past group.
        QTest::newRow("Overdue only with missing")
            << QByteArray(R"([{"title": "A", "state": "late", "state_label": "Overdue"}])") << QStringList()
            << QStringList{u"A"_s};
        QTest::newRow("the label is exact")
            << QByteArray(R"([{"title": "A", "state": "missing", "state_label": "overdue"}])")
            << QStringList() << QStringList{u"A"_s};
        // An item without state and label must not be dropped; it lands in the past group.
        QTest::newRow("unknown state is past")
            << QByteArray(R"([{"title": "A"}])") << QStringList() << QStringList{u"A"_s};
    }
    void split() {
        QFETCH(QByteArray, items);
        QFETCH(QStringList, toDo);
        QFETCH(QStringList, past);
        // The items go through the record readers instead of being built by hand, so the split is
        // tested on what the readers make of absent keys as well.
        const AssignmentGroups groups =
            splitAssignments(readAll<AssignmentSummary>(asList(JsonRef(Json::parse(items.toStdString())))));
        QStringList gotToDo, gotPast;
        for (const AssignmentSummary& r : groups.toDo)
            gotToDo << r.title;
        for (const AssignmentSummary& r : groups.past)
            gotPast << r.title;
        QCOMPARE(gotToDo, toDo);
        QCOMPARE(gotPast, past);
    }

    // The expected texts are the visible ones from left to right: title, subtitle, score, state
    // label. A part without content adds no entry, so the lists differ in length.
    void rows_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<Tone>("tone");
        QTest::newRow("every part, a score")
            << QByteArray(
                   R"({"id": 1, "title": "Essay", "class": "9B", "subject": "English", "due_at": "2025-03-05T15:05:00",
                             "score": "18/20", "state": "graded", "state_label": "Marked"})")
            << QStringList{u"Essay"_s, u"9B · English · Due Wed 5 Mar, 3:05 pm"_s, u"18/20"_s, u"Marked"_s}
            << Tone::good;
        // An empty class and an absent one count the same: neither leaves a stray separator in the
        // subtitle, and with no parts at all the row shows no subtitle.
        QTest::newRow("no class, subject or deadline: empty subtitle")
            << QByteArray(R"({"id": 1, "title": "Essay", "class": "", "state": "due", "state_label": "Due"})")
            << QStringList{u"Essay"_s, u"Due"_s} << Tone::warn;
        QTest::newRow("deadline only")
            << QByteArray(
                   R"({"id": 1, "title": "Essay", "due_at": "2025-03-05T15:05:00", "state": "due", "state_label": "Due"})")
            << QStringList{u"Essay"_s, u"Due Wed 5 Mar, 3:05 pm"_s, u"Due"_s} << Tone::warn;
        // Zero is a real score and must not be mistaken for a missing one. It also arrives as a
        // number here, whereas the first row has the text "18/20".
        QTest::newRow("a null score shows nothing, a score of 0 shows")
            << QByteArray(
                   R"({"id": 1, "title": "Quiz", "score": 0, "state": "graded", "state_label": "Marked"})")
            << QStringList{u"Quiz"_s, u"0"_s, u"Marked"_s} << Tone::good;
        // The pill is still created and carries the tone of the state, although it has no text.
        // That is why the tone is checked on the widget and not through the row's texts.
        QTest::newRow("empty label: an empty pill")
            << QByteArray(R"({"id": 1, "title": "Quiz", "score": null, "state": "submitted"})")
            << QStringList{u"Quiz"_s} << Tone::info;
    }
    void rows() {
        QFETCH(QByteArray, item);
        QFETCH(QStringList, texts);
        QFETCH(Tone, tone);
        Json items = Json::array({Json::parse(item.toStdString())});
        AssignmentsPage* page = _listPage(items);
        QVERIFY(page);
        // The rows of both sections are joined because the single item may land in either,
        // depending on its state. The size check then proves that it is shown once and not in
        // both.
        QList<QStringList> all =
            sectionRows(page, u"assignments-to-do"_s) + sectionRows(page, u"assignments-past"_s);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first(), texts);
        auto* pill = page->findChild<Pill*>(u"assignment-state"_s);
        QVERIFY(pill);
        QCOMPARE(pill->tone(), tone);
        // The same icon, style and colour are expected in every data row, whatever the state: only
        // the pill changes with it.
        auto* row = page->findChild<RowWidget*>(u"assignment-row"_s);
        QCOMPARE(row->row().icon, u"assignment"_s);
        QCOMPARE(row->row().iconStyle, Brand::IconStyle::outlined);
        QCOMPARE(row->row().iconColor, QColor(0x1D, 0x47, 0xB0));
    }

    // Both headings stay when there is nothing to list, each with its own placeholder. Comparing
    // all visible texts also shows that nothing else appears on the page.
    void emptyListShowsBothSections() {
        AssignmentsPage* page = _listPage(Json::array());
        QVERIFY(page);
        QCOMPARE(visibleTexts(page),
                 (QStringList{u"Assignments"_s, u"Work set by your teachers."_s, u"To do"_s,
                              u"Nothing to do right now."_s, u"Handed in and past"_s, u"Nothing yet."_s}));
    }

    void listThatIsNotAListFails() {
        server_->on("GET", "/api/v1/schools/north/assignments", 200, dataAnswer(Json{{"a", 1}}));
        auto* page = new AssignmentsPage(session_, u"north"_s);
        stack_->setRoot(page);
        // Loading counts as finished when it failed too, so this wait succeeds and the state below
        // is what tells the two apart. An object where a list is expected has to end as a failure
        // and not as an empty list, which would tell the learner that there is no work.
        QVERIFY(waitLoaded(page));
        QCOMPARE(page->findChild<Loader*>()->state(), Loader::State::failed);
    }

    // Walks from the list to an assignment and back while the service's answer changes in between.
    // The list must ask again on return; otherwise work just handed in would still stand under "To
    // do".
    void returningReloadsTheList() {
        const Json before =
            Json::parse(R"([{"id": 5, "title": "Fractions", "state": "due", "state_label": "Due"}])");
        AssignmentsPage* page = _listPage(before);
        QVERIFY(page);
        // The click below opens the assignment's page, which asks for this address, so the answer
        // has to be in place first.
        server_->on("GET", "/api/v1/schools/north/assignments/5", 200, dataAnswer(_assignment()));
        auto* row = page->findChild<RowWidget*>(u"assignment-row"_s);
        QTest::mouseClick(row, Qt::LeftButton);
        // Depth counts the pages above the root: 1 with the assignment open, 0 back on the list.
        QTRY_COMPARE(stack_->depth(), 1);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/schools/north/assignments/5"_s).size(), 1);

        // Replaced only after the list has loaded once and before going back, so that the new
        // state can reach the page through a second request and in no other way.
        server_->on(
            "GET", "/api/v1/schools/north/assignments", 200,
            dataAnswer(Json::parse(
                R"([{"id": 5, "title": "Fractions", "state": "submitted", "state_label": "Handed in"}])")));
        stack_->back();
        QTRY_COMPARE(stack_->depth(), 0);
        // One request from the first load and one from the return. Waiting for the second before
        // waiting for the load matters: until it is sent, the page still counts as loaded with the
        // old rows.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/schools/north/assignments"_s).size(), 2);
        QVERIFY(waitLoaded(page));
        QTRY_COMPARE(sectionRows(page, u"assignments-past"_s).size(), 1);
        QCOMPARE(sectionRows(page, u"assignments-to-do"_s).size(), 0);
    }

    // --- one assignment ---

    void titleLine_data() {
        // The parts are deadline, mark and late work, joined by a middle dot. A missing deadline
        // is put into words, while a missing maximum mark is left out without a gap. A maximum of
        // 0 is still shown, and a number sent as text reads like a number.
        QTest::addColumn<QByteArray>("more");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("deadline, mark, late accepted")
            << QByteArray(R"({"allow_late": true})")
            << u"Due Wed 5 Mar, 3:05 pm · Out of 20 · Late work accepted"_s;
        QTest::newRow("no deadline") << QByteArray(R"({"due_at": null})") << u"No deadline · Out of 20"_s;
        QTest::newRow("max_score null")
            << QByteArray(R"({"max_score": null})") << u"Due Wed 5 Mar, 3:05 pm"_s;
        QTest::newRow("max_score 0") << QByteArray(R"({"max_score": 0})")
                                     << u"Due Wed 5 Mar, 3:05 pm · Out of 0"_s;
        QTest::newRow("max_score as text")
            << QByteArray(R"({"max_score": "50"})") << u"Due Wed 5 Mar, 3:05 pm · Out of 50"_s;
    }
    void titleLine() {
        QFETCH(QByteArray, more);
        QFETCH(QString, subtitle);
        // The subtitle comes from a plain function on the record that was read, so no page or
        // server answer is needed.
        QCOMPARE(
            assignmentPageSubtitle(Assignment::read(Record(_assignment(Json::parse(more.toStdString()))))),
            subtitle);
    }

    void instructionsAndFiles() {
        Json files = Json::parse(R"([{"id": 1, "name": "report.pdf", "size": 2048, "url": "/x"}])");
        AssignmentPage* page = _page(_assignment({{"files", files}}));
        QVERIFY(page);
        // Only the first five texts are compared because the hand-in form follows them on an open
        // assignment. On failure the message holds the page's whole text, which shows what came
        // instead.
        const QStringList texts = visibleTexts(page);
        QVERIFY2(texts.mid(0, 5) ==
                     (QStringList{u"Fractions worksheet"_s, u"Due Wed 5 Mar, 3:05 pm · Out of 20"_s,
                                  u"Instructions"_s, u"Answer all questions."_s, u"report.pdf (2 KB)"_s}),
                 qPrintable(visibleText(page)));
        auto* instructions = page->findChild<QLabel*>(u"instructions"_s);
        QVERIFY(instructions->textInteractionFlags() & Qt::TextSelectableByMouse);

        // With empty instructions a placeholder takes their place, and with no files the section
        // holds no chip widget at all, not just an empty one. From here on the second page is the
        // one in the stack.
        AssignmentPage* bare = _page(_assignment({{"instructions", ""}}));
        QVERIFY(bare);
        QVERIFY(showsText(bare, u"No written instructions."_s));
        QVERIFY(!bare->findChild<Section*>(u"assignment-instructions"_s)->findChild<FileChips*>());
    }

    // Each row overrides parts of the standard hand-in, and the expected texts give the order on
    // screen: time, pills for late, version and marked, then the learner's text, the mark and the
    // feedback. An empty part leaves no text behind.
    void yourWork_data() {
        QTest::addColumn<QByteArray>("submission");
        QTest::addColumn<QStringList>("texts");
        const QString handedIn = u"Handed in Mon 3 Mar, 9:30 am"_s;
        // Revision 1 gets no version pill; the next row, with revision 2, does.
        QTest::newRow("first version: no version pill")
            << QByteArray(R"({"files": []})") << QStringList{u"Your work"_s, handedIn, u"My answer"_s};
        QTest::newRow("second version, late")
            << QByteArray(R"({"files": [], "revision": 2, "late": true})")
            << QStringList{u"Your work"_s, handedIn, u"Late"_s, u"Version 2"_s, u"My answer"_s};
        // The score stays null from the standard hand-in. Marked without a score means that the
        // learner is told to wait for the release and sees no mark.
        QTest::newRow("marked, mark not released")
            << QByteArray(R"({"files": [], "marked": true, "body": ""})")
            << QStringList{u"Your work"_s, handedIn, u"Marked"_s,
                           u"Your teacher has marked this. The mark will show when it is released."_s};
        QTest::newRow("marked with a mark and feedback")
            << QByteArray(R"({"files": [], "marked": true, "score": "18/20", "feedback": "Well done."})")
            << QStringList{u"Your work"_s, handedIn,         u"Marked"_s,
                           u"My answer"_s, u"Mark: 18/20"_s, u"Teacher feedback"_s,
                           u"Well done."_s};
        // A mark of 0 counts as released: it shows as "Mark: 0" and not as the message about
        // waiting.
        QTest::newRow("a mark of 0 as a number")
            << QByteArray(R"({"files": [], "marked": true, "score": 0, "body": ""})")
            << QStringList{u"Your work"_s, handedIn, u"Marked"_s, u"Mark: 0"_s};
        // The two sizes, 2048 as a number and "4096" as text, come out as 2 KB and 4 KB.
        QTest::newRow("files") << QByteArray(R"({"body": ""})")
                               << QStringList{u"Your work"_s, handedIn, u"page1.png (2 KB)"_s,
                                              u"page2.png (4 KB)"_s};
    }
    void yourWork() {
        QFETCH(QByteArray, submission);
        QFETCH(QStringList, texts);
        // Closed to change, so the texts are the work's alone.
        Json sub = _submission(Json::parse(submission.toStdString()));
        // Set after the merge, so no data row can switch it back on by accident.
        sub["can_change"] = false;
        AssignmentPage* page = _page(_assignment({{"submission", sub}}));
        QVERIFY(page);
        auto* section = page->findChild<Section*>(u"your-work"_s);
        QVERIFY(section);
        QCOMPARE(visibleTexts(section), texts);
        const auto pills = section->findChildren<Pill*>();
        // The comparison above has already settled which pills are there, so this loop only checks
        // the tone of those it finds and does nothing in a row without pills.
        for (Pill* pill : pills) {
            if (pill->text() == u"Late"_s)
                QCOMPARE(pill->tone(), Tone::warn);
            if (pill->text().startsWith(u"Version"_s))
                QCOMPARE(pill->tone(), Tone::neutral);
            if (pill->text() == u"Marked"_s)
                QCOMPARE(pill->tone(), Tone::good);
        }
    }

    // Which part appears depends on three things: whether the assignment is open, whether there is
    // work, and whether that work may change. Open without work gives a first form, open with
    // changeable work a form for changes, and closed without work an explanation. The remaining
    // combinations show neither.
    void handInPart_data() {
        QTest::addColumn<QByteArray>("more");
        QTest::addColumn<QString>("form");   // the form's section title, "" for none
        QTest::addColumn<QString>("button"); // the send button, "" for none
        QTest::addColumn<QString>("closed"); // the "Hand in" section's text, "" for none
        QTest::newRow("open, nothing handed in")
            << QByteArray("{}") << u"Hand in your work"_s << u"Hand in"_s << QString();
        QTest::newRow("open, work that may change")
            << QByteArray(R"({"submission": {"can_change": true}})") << u"Change your work"_s
            << u"Hand in changes"_s << QString();
        QTest::newRow("open, work that may not change: no form, no Hand in")
            << QByteArray(R"({"submission": {"can_change": false}})") << QString() << QString() << QString();
        QTest::newRow("closed by the teacher")
            << QByteArray(R"({"open": false, "status": "closed"})") << QString() << QString()
            << u"Your teacher has closed this assignment."_s;
        // "open" decides whether work is accepted and "status" only picks the explanation. With
        // open false, the status "closed" names the teacher as the reason, and the status "open"
        // means that the deadline has passed.
        QTest::newRow("deadline passed")
            << QByteArray(R"({"open": false, "status": "open"})") << QString() << QString()
            << u"The deadline has passed and late work is not accepted."_s;
        // Once the assignment isn't open, can_change true on the work doesn't bring the form back.
        // There is no explanation either, since the learner did hand something in.
        QTest::newRow("not open, with work: nothing")
            << QByteArray(R"({"open": false, "status": "closed", "submission": {"can_change": true}})")
            << QString() << QString() << QString();
    }
    void handInPart() {
        QFETCH(QByteArray, more);
        QFETCH(QString, form);
        QFETCH(QString, button);
        QFETCH(QString, closed);
        AssignmentPage* page = _page(_assignment(Json::parse(more.toStdString())));
        QVERIFY(page);
        auto* handIn = page->findChild<HandInForm*>();
        // Comparing presence with the expected text checks both directions: a form that shouldn't
        // be there fails the case just as a missing one does.
        QCOMPARE(handIn != nullptr, !form.isEmpty());
        if (handIn) {
            QCOMPARE(handIn->findChild<Section*>()->titleLabel()->text(), form);
            QCOMPARE(_button(page, u"hand-in"_s)->text(), button);
        }
        // This is the section that explains why nothing can be handed in. It has its own object
        // name, apart from the "hand-in" button of the form, and doesn't appear together with the
        // form in any row.
        auto* closedSection = page->findChild<Section*>(u"hand-in-section"_s);
        QCOMPARE(closedSection != nullptr, !closed.isEmpty());
        if (closedSection)
            QCOMPARE(visibleTexts(closedSection), (QStringList{u"Hand in"_s, closed}));
    }

    // Only the exact words "text" and "file" narrow the form. An empty or unknown kind offers both
    // inputs, so a new word from the service doesn't lock the learner out.
    void submissionTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("files");
        QTest::newRow("text") << u"text"_s << true << false;
        QTest::newRow("file") << u"file"_s << false << true;
        QTest::newRow("empty") << QString() << true << true;
        QTest::newRow("another word") << u"video"_s << true << true;
    }
    void submissionTypes() {
        QFETCH(QString, type);
        QFETCH(bool, text);
        QFETCH(bool, files);
        Json sub = _submission({{"body", "Earlier text"}});
        AssignmentPage* page = _page(_assignment({{"submission_type", utf8(type)}, {"submission", sub}}));
        QVERIFY(page);
        auto* answer = page->findChild<QPlainTextEdit*>(u"answer"_s);
        // The answer field is there for every kind and merely hidden when text isn't asked for, so
        // it is its visibility that is checked. For the button below, being absent and being
        // hidden both count as not offered.
        QCOMPARE(answer->isVisibleTo(page), text);
        QCOMPARE(showsText(page, u"Your answer"_s), text);
        QCOMPARE(_button(page, u"add-files"_s) != nullptr && _button(page, u"add-files"_s)->isVisibleTo(page),
                 files);
        QCOMPARE(showsText(page, u"Files already handed in"_s), files);

        // The text is sent whatever the kind: a file-only hand-in sends the earlier text.
        server_->on("POST", "/api/v1/schools/north/assignments/5/submit", 200,
                    dataAnswer(Json{{"resubmitted", true}}));
        QTest::mouseClick(_button(page, u"hand-in"_s), Qt::LeftButton);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/schools/north/assignments/5/submit"_s).size(), 1);
        const auto parts =
            server_->requestsTo(u"/api/v1/schools/north/assignments/5/submit"_s).first().parts();
        // Exactly one part is expected: files already handed in and left alone are not mentioned
        // in the request, so only removals and new files need sending.
        QCOMPARE(_partNames(parts), QStringList{u"body:Earlier text"_s});
    }

    void removalsInTheOrderMarked() {
        AssignmentPage* page = _page(_assignment({{"submission", _submission()}}));
        QVERIFY(page);
        // File 7 is marked before file 3, against the order on screen. The request must number the
        // removals by click, so 7 goes out as remove_file[0] and 3 as remove_file[1].
        QTest::mouseClick(_handedInChip(page, 7)->action(), Qt::LeftButton);
        QTest::mouseClick(_handedInChip(page, 3)->action(), Qt::LeftButton);
        server_->on("POST", "/api/v1/schools/north/assignments/5/submit", 200,
                    dataAnswer(Json{{"resubmitted", true}}));
        QTest::mouseClick(_button(page, u"hand-in"_s), Qt::LeftButton);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/schools/north/assignments/5/submit"_s).size(), 1);
        const auto request = server_->requestsTo(u"/api/v1/schools/north/assignments/5/submit"_s).first();
        // The request is multipart even though it carries no new file.
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(_partNames(request.parts()),
                 (QStringList{u"body:My answer"_s, u"remove_file[0]:7"_s, u"remove_file[1]:3"_s}));
    }

    // The chip's action is a switch. The first press adds the id to the removals, strikes the chip
    // and turns the tooltip into the offer to keep the file; the second press undoes all three.
    // The chip stays in the form throughout, which is what makes the undo possible, and the other
    // file's chip isn't touched.
    void undoKeepsTheFile() {
        AssignmentPage* page = _page(_assignment({{"submission", _submission()}}));
        QVERIFY(page);
        auto* form = page->findChild<HandInForm*>();
        FileChip* chip = _handedInChip(page, 7);
        QCOMPARE(chip->action()->toolTip(), u"Remove this file"_s);
        QVERIFY(!chip->isStruck());

        QTest::mouseClick(chip->action(), Qt::LeftButton);
        QCOMPARE(form->removed(), QList<qint64>{7});
        QVERIFY(chip->isStruck());
        QCOMPARE(chip->action()->toolTip(), u"Keep this file"_s);
        QVERIFY(!_handedInChip(page, 3)->isStruck());

        QTest::mouseClick(chip->action(), Qt::LeftButton);
        QCOMPARE(form->removed(), QList<qint64>());
        QVERIFY(!chip->isStruck());
        QCOMPARE(chip->action()->toolTip(), u"Remove this file"_s);
    }

    void pickedFiles() {
        AssignmentPage* page = _page(_assignment());
        QVERIFY(page);
        auto* form = page->findChild<HandInForm*>();
        // Each entry is the result of one visit to the file chooser: two files at first, then one
        // that has the same name as an earlier file but different bytes.
        platform_->chooser().answers.append(
            {UploadFile{u"a.pdf"_s, QByteArray(2048, 'a')}, UploadFile{u"b.txt"_s, "bee"}});
        platform_->chooser().answers.append({UploadFile{u"a.pdf"_s, "again"}});
        QTest::mouseClick(_button(page, u"add-files"_s), Qt::LeftButton);
        QTRY_COMPARE(form->picked().size(), 2);
        QTest::mouseClick(_button(page, u"add-files"_s), Qt::LeftButton);
        QTRY_COMPARE(form->picked().size(), 3); // the same name twice is two files
        QCOMPARE(platform_->chooser().calls.size(), 2);
        QCOMPARE(platform_->chooser().calls.first().multiple, true);
        QCOMPARE(platform_->chooser().calls.first().extensions, QStringList());
        // Both prepared answers are used up by now, so this third visit ends without a file.
        QTest::mouseClick(_button(page, u"add-files"_s), Qt::LeftButton); // cancelled
        QTRY_COMPARE(platform_->chooser().calls.size(), 3);
        // Nothing happens on screen after a cancelled choice, so there is no event to wait for.
        // The short pause gives a wrongly added file time to show up before the count is checked.
        QTest::qWait(50);
        QCOMPARE(form->picked().size(), 3);

        auto chips = page->findChild<QWidget*>(u"picked-files"_s)->findChildren<FileChip*>(u"picked-file"_s);
        QTRY_COMPARE(
            page->findChild<QWidget*>(u"picked-files"_s)->findChildren<FileChip*>(u"picked-file"_s).size(),
            3);
        // Fetched again because the list taken before the wait may lack chips that were added
        // meanwhile. The positions used below need all three.
        chips = page->findChild<QWidget*>(u"picked-files"_s)->findChildren<FileChip*>(u"picked-file"_s);
        QCOMPARE(chips.at(0)->text(), u"a.pdf (2 KB)"_s);
        QCOMPARE(chips.at(1)->text(), u"b.txt (3 B)"_s);
        // Removing the middle chip leaves the two files called a.pdf. The bytes "again" in second
        // place show that the right entry went and that the order of the others was kept.
        QTest::mouseClick(chips.at(1)->action(), Qt::LeftButton);
        QCOMPARE(form->picked().size(), 2);
        QCOMPARE(form->picked().at(1).bytes, QByteArray("again"));

        server_->on("POST", "/api/v1/schools/north/assignments/5/submit", 200, dataAnswer(Json::object()));
        QTest::mouseClick(_button(page, u"hand-in"_s), Qt::LeftButton);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/schools/north/assignments/5/submit"_s).size(), 1);
        const auto parts =
            server_->requestsTo(u"/api/v1/schools/north/assignments/5/submit"_s).first().parts();
        // The empty text is still sent as a body part, and each file goes out under the same name
        // "work[]". Since both files are called a.pdf, the bytes are compared next to show that
        // neither took the other's place.
        QCOMPARE(_partNames(parts), (QStringList{u"body:"_s, u"work[]=a.pdf"_s, u"work[]=a.pdf"_s}));
        QCOMPARE(parts.at(1).body, QByteArray(2048, 'a'));
        QCOMPARE(parts.at(2).body, QByteArray("again"));
    }

    // Typed and handed in from the keyboard: Enter starts a new line in the
    // answer, Ctrl+Enter hands in.
    void handedInFromTheKeyboard() {
        AssignmentPage* page = _page(_assignment());
        QVERIFY(page);
        // Key presses and focus depend on an active window, so the case waits for that before
        // typing.
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        server_->on("POST", "/api/v1/schools/north/assignments/5/submit", 200,
                    dataAnswer(Json::parse(R"({"late": false})")));
        // The page loads the assignment again after a hand-in. This answer must be in place before
        // the keys are pressed, or the reload would get the old one without a submission.
        server_->on("GET", "/api/v1/schools/north/assignments/5", 200,
                    dataAnswer(_assignment(
                        {{"submission", _submission({{"body", "Done"}, {"files", Json::array()}})}})));
        auto* answer = page->findChild<QPlainTextEdit*>(u"answer"_s);
        answer->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(answer, u"Line one"_s);
        QTest::keyClick(answer, Qt::Key_Return);
        QTest::keyClicks(answer, u"Line two"_s);
        // Gives a request wrongly set off by plain Enter time to arrive; without the pause the
        // check for zero requests would pass too early.
        QTest::qWait(50);
        QCOMPARE(server_->requestsTo(u"/api/v1/schools/north/assignments/5/submit"_s).size(), 0);
        QTest::keyClick(answer, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"Handed in. Well done."_s});
        const auto posts = server_->requestsTo(u"/api/v1/schools/north/assignments/5/submit"_s);
        QCOMPARE(posts.size(), 1);
        // Looks at the raw body of the request, where the line break typed with Enter has to
        // arrive as a single newline between the two lines.
        QVERIFY(posts.first().body.contains("Line one\nLine two"));
    }

    // Late is checked first, then resubmitted, and the plain praise is what remains. Absent keys
    // count as false, and so does the text "true": only a real boolean makes a hand-in late.
    void notices_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("notice");
        QTest::newRow("first hand-in")
            << QByteArray(R"({"late": false, "resubmitted": false})") << u"Handed in. Well done."_s;
        QTest::newRow("changed") << QByteArray(R"({"resubmitted": true})")
                                 << u"Your changes have been handed in."_s;
        QTest::newRow("late wins over changed")
            << QByteArray(R"({"late": true, "resubmitted": true})") << u"Handed in (late)."_s;
        QTest::newRow("late as text is not late")
            << QByteArray(R"({"late": "true"})") << u"Handed in. Well done."_s;
    }
    void notices() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, notice);
        AssignmentPage* page = _page(_assignment());
        QVERIFY(page);
        page->findChild<QPlainTextEdit*>(u"answer"_s)->setPlainText(u"Done"_s);
        server_->on("POST", "/api/v1/schools/north/assignments/5/submit", 200,
                    dataAnswer(Json::parse(answer.toStdString())));
        // The page then shows the work as now stored.
        server_->on("GET", "/api/v1/schools/north/assignments/5", 200,
                    dataAnswer(_assignment(
                        {{"submission", _submission({{"body", "Done"}, {"files", Json::array()}})}})));
        QTest::mouseClick(_button(page, u"hand-in"_s), Qt::LeftButton);
        QTRY_COMPARE(noticeTexts(window_), QStringList{notice});
        // One request came from opening the page and the second from the reload after the hand-in.
        // The checks below are about the reloaded page, so they have to wait for it.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/schools/north/assignments/5"_s).size(), 2);
        QVERIFY(waitLoaded(page));
        QTRY_VERIFY(page->findChild<Section*>(u"your-work"_s));
        // The reloaded work may be changed, so the form now offers changes, and it holds no picked
        // files that could be sent a second time.
        QCOMPARE(_button(page, u"hand-in"_s)->text(), u"Hand in changes"_s);
        QVERIFY(page->findChild<HandInForm*>()->picked().isEmpty());
    }

    // When the service names fields, their messages take the place of the general one: "Check your
    // work." isn't expected in the first row. Two fields there share the message "Write your
    // answer.", which is shown once. Only the message for "body" also appears under the answer.
    void failuresKeepEverything_data() {
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("bodyError");
        QTest::newRow("field errors, each message once")
            << QByteArray(R"({"code": "invalid", "message": "Check your work.", "fields":
                 {"body": "Write your answer.", "work": "Hand in at most 10 files.", "remove_file": "Write your answer."}})")
            << QStringList{u"Write your answer."_s, u"Hand in at most 10 files."_s}
            << u"Write your answer."_s;
        QTest::newRow("message alone")
            << QByteArray(R"({"code": "closed", "message": "Your teacher has closed this assignment."})")
            << QStringList{u"Your teacher has closed this assignment."_s} << QString();
    }
    void failuresKeepEverything() {
        QFETCH(QByteArray, error);
        QFETCH(QStringList, lines);
        QFETCH(QString, bodyError);
        // Typed text, a marked removal and a picked file are set up before the refusal, so that
        // each kind of unsent change can be checked for loss afterwards.
        AssignmentPage* page = _page(_assignment({{"submission", _submission()}}));
        QVERIFY(page);
        auto* form = page->findChild<HandInForm*>();
        page->findChild<QPlainTextEdit*>(u"answer"_s)->setPlainText(u"Typed"_s);
        QTest::mouseClick(_handedInChip(page, 3)->action(), Qt::LeftButton);
        platform_->chooser().answers.append({UploadFile{u"a.pdf"_s, "A"}});
        QTest::mouseClick(_button(page, u"add-files"_s), Qt::LeftButton);
        QTRY_COMPARE(form->picked().size(), 1);

        server_->on("POST", "/api/v1/schools/north/assignments/5/submit", 422,
                    _errorJson(Json::parse(error.toStdString())));
        QTest::mouseClick(_button(page, u"hand-in"_s), Qt::LeftButton);
        // Not being busy would also hold before anything was sent, so the request must have been
        // counted as well.
        QTRY_VERIFY(!form->isBusy() &&
                    server_->requestsTo(u"/api/v1/schools/north/assignments/5/submit"_s).size() == 1);
        QStringList shown;
        for (QLabel* line : form->findChildren<QLabel*>(u"hand-in-error"_s))
            shown << line->text();
        QCOMPARE(shown, lines);
        auto* under = form->findChild<QLabel*>(u"answer-error"_s);
        // The label exists even when there is nothing to report, so it counts only while visible;
        // a hidden one is treated as an empty text.
        QCOMPARE(under->isVisibleTo(form) ? under->text() : QString(), bodyError);
        QCOMPARE(page->findChild<QPlainTextEdit*>(u"answer"_s)->toPlainText(), u"Typed"_s);
        // The removal and the picked file survive the refusal and the button can be pressed again,
        // so the learner can correct the work and resend it without starting over.
        QCOMPARE(form->removed(), QList<qint64>{3});
        QCOMPARE(form->picked().size(), 1);
        QCOMPARE(_button(page, u"hand-in"_s)->text(), u"Hand in changes"_s);
        QVERIFY(_button(page, u"hand-in"_s)->isEnabled());
        QCOMPARE(server_->requestsTo(u"/api/v1/schools/north/assignments/5"_s).size(), 1); // no reload
    }

    void busyShowsProgressAndCancels() {
        AssignmentPage* page = _page(_assignment());
        QVERIFY(page);
        auto* form = page->findChild<HandInForm*>();
        // Three megabytes give the upload something to report progress on.
        platform_->chooser().answers.append({UploadFile{u"scan.pdf"_s, QByteArray(3 * 1024 * 1024, 's')}});
        QTest::mouseClick(_button(page, u"add-files"_s), Qt::LeftButton);
        QTRY_COMPARE(form->picked().size(), 1);

        // The answer is held back for 30 seconds, so the form stays busy while the case looks at
        // it and cancels. The case doesn't wait for this answer.
        server_->on("POST", "/api/v1/schools/north/assignments/5/submit",
                    ScriptedServer::Answer::of(200, dataAnswer(Json::object())).after(30s));
        QTest::mouseClick(_button(page, u"hand-in"_s), Qt::LeftButton);
        // Checked straight after the click, without waiting: the form must be busy at once, so
        // that a quick second press can't send the work twice.
        QVERIFY(form->isBusy());
        QCOMPARE(_button(page, u"hand-in"_s)->text(), u"Sending..."_s);
        QVERIFY(!_button(page, u"hand-in"_s)->isEnabled());
        QVERIFY(!_button(page, u"add-files"_s)->isEnabled());
        QVERIFY(_button(page, u"cancel-hand-in"_s)->isVisible());
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/schools/north/assignments/5/submit"_s).size(), 1);
        auto* percent = form->findChild<QLabel*>(u"hand-in-progress"_s);
        // The share is that of the upload. It reaches 100% once everything is sent, even though
        // the answer is still outstanding, and the form remains busy until then.
        QTRY_COMPARE(percent->text(), u"100%"_s);
        QVERIFY(percent->isVisible());

        QTest::mouseClick(_button(page, u"cancel-hand-in"_s), Qt::LeftButton);
        QTRY_VERIFY(!form->isBusy());
        // Cancelling is the learner's own choice, so it is told in a notice and not in an error
        // line, and the picked file stays for another try.
        QCOMPARE(noticeTexts(window_), QStringList{u"The hand-in was cancelled."_s});
        QCOMPARE(_button(page, u"hand-in"_s)->text(), u"Hand in"_s);
        QVERIFY(!_button(page, u"cancel-hand-in"_s)->isVisible());
        QVERIFY(!percent->isVisible());
        QCOMPARE(form->picked().size(), 1);
        QVERIFY(form->findChildren<QLabel*>(u"hand-in-error"_s).isEmpty());
    }

    void fieldsForAHandIn() {
        // The body field is there even if nothing else is, and the second check shows the same for
        // a text that was never set. Removals keep the given order, 7 before 3, and aren't sorted.
        QCOMPARE((HandInPost{u"x"_s, {}, {}}.fields()), (Api::Fields{{u"body"_s, u"x"_s}}));
        QCOMPARE((HandInPost{{}, {7, 3}, {}}.fields()),
                 (Api::Fields{
                     {u"body"_s, QString()}, {u"remove_file[0]"_s, u"7"_s}, {u"remove_file[1]"_s, u"3"_s}}));
    }

    void fileChipDownloads() {
        // The file's address in the record lacks the /api/v1 prefix, and the request is expected
        // with it.
        server_->on("GET", "/api/v1/schools/north/assignments/5/files/3",
                    ScriptedServer::Answer::of(200, "png").with("Content-Type", "image/png"));
        Json sub = _submission();
        sub["can_change"] = false;
        AssignmentPage* page = _page(_assignment({{"submission", sub}}));
        QVERIFY(page);
        auto* chips = page->findChild<Section*>(u"your-work"_s)->findChild<FileChips*>();
        QVERIFY(chips);
        QVERIFY(!chips->chips().first()->action()); // no remove action outside the form
        QTest::mouseClick(chips->chips().first(), Qt::LeftButton);
        QTRY_COMPARE(platform_->opener().opened.size(), 1);
        // The saved file takes its name from the record, "page1.png". The address ends in just
        // "3", which would make a name without an extension.
        QCOMPARE(QFileInfo(platform_->opener().opened.first().toLocalFile()).fileName(), u"page1.png"_s);
    }

    // A name wider than the line does not hide the chips after it: every
    // chip fits within the card, is on screen when scrolled to, and its
    // whole name is its tooltip.
    void everyChipCanBeReached() {
        Json files = Json::array();
        // 184 characters of the widest kind in a single word, which can't be wrapped and is too
        // wide for the 1280 pixel window.
        const std::string longName = std::string(180, 'w') + ".pdf";
        files.push_back({{"id", 1}, {"name", longName}, {"size", 10}, {"url", "/f/1"}});
        for (int k = 2; k <= 12; ++k)
            files.push_back({{"id", k},
                             {"name", "file" + std::to_string(k) + ".txt"},
                             {"size", 10},
                             {"url", "/f/" + std::to_string(k)}});
        AssignmentPage* page = _page(_assignment({{"files", files}}));
        QVERIFY(page);
        auto* chips = page->findChild<Section*>(u"assignment-instructions"_s)->findChild<FileChips*>();
        QVERIFY(chips);
        QCOMPARE(chips->chips().size(), 12);
        auto* card = page->findChild<Section*>(u"assignment-instructions"_s);
        QTRY_VERIFY(chips->isVisible());
        for (FileChip* chip : chips->chips()) {
            // The chip's rectangle is moved into the card's coordinates first, since a widget's
            // own position is relative to its parent and couldn't be compared with the card's
            // rectangle.
            const QRect inCard(chip->mapTo(card, QPoint(0, 0)), chip->size());
            QVERIFY2(card->rect().contains(inCard), qPrintable(chip->text()));
            QVERIFY2(chip->isVisible(), qPrintable(chip->text()));
            QVERIFY2(chip->width() <= chips->width(), qPrintable(chip->text()));
            // A name that fits is shown whole.
            if (chip != chips->chips().first())
                QCOMPARE(chip->textLabel()->shownText(), chip->text());
        }
        FileChip* first = chips->chips().first();
        // The tooltip holds the name and size in full, and so does the chip's text; only what the
        // label draws is shortened, ending in an ellipsis. Code that reads the text therefore
        // still gets the full name.
        QCOMPARE(first->toolTip(), QString::fromStdString(longName) + u" (10 B)"_s);
        QCOMPARE(first->text(), first->toolTip());
        QVERIFY(first->textLabel()->shownText().endsWith(u"…"_s));
    }

    // A chip being downloaded shows the share that has come and can stop it;
    // a stopped download leaves nothing, and pressing the chip again meanwhile
    // starts no second one.
    void chipShowsItsDownloadAndStopsIt() {
        // 64 KB sent in pieces of 2 KB every 30 ms makes 32 pieces and takes about a second. That
        // leaves time to see a partial share and to press stop before the file is complete.
        const QByteArray body(64 * 1024, 'd');
        server_->on("GET", "/api/v1/f/1",
                    ScriptedServer::Answer::of(200, body)
                        .with("Content-Type", "application/pdf")
                        .dripping(2048, 30ms));
        Json files =
            Json::array({{{"id", 1}, {"name", "notes.pdf"}, {"size", body.size()}, {"url", "/f/1"}}});
        AssignmentPage* page = _page(_assignment({{"files", files}}));
        QVERIFY(page);
        FileChip* chip = page->findChild<FileChips*>()->chips().first();
        QTest::mouseClick(chip, Qt::LeftButton);
        // The share has no value until a transfer reports one, which counts as 0 here. Waiting for
        // more than 0 makes sure that the stop below hits a download that has really begun.
        QTRY_VERIFY(chip->share().value_or(0) > 0);
        auto* progress = chip->findChild<QLabel*>(u"file-chip-progress"_s);
        QVERIFY(progress->isVisible());
        QVERIFY(progress->text().endsWith(u'%'));
        QVERIFY(chip->stopButton()->isVisible());
        QCOMPARE(chip->stopButton()->toolTip(), u"Stop the download"_s);
        // Pressed a second time during the transfer; the request count below has to stay at 1.
        QTest::mouseClick(chip, Qt::LeftButton);
        QTest::mouseClick(chip->stopButton(), Qt::LeftButton);
        QTRY_VERIFY(!chip->isTransferring());
        QVERIFY(!progress->isVisible());
        QCOMPARE(server_->requestsTo(u"/api/v1/f/1"_s).size(), 1);
        // A partly written file must not remain in the downloads folder, and the opener below must
        // not have been handed one.
        QCOMPARE(QDir(platform_->folders().downloads()).entryList(QDir::Files), QStringList());
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"The download was stopped."_s});
        QVERIFY(platform_->opener().opened.isEmpty());
    }

    // Against the real demo service: hand in two files, change the work removing
    // one, and download a teacher's file twice (two files, nothing replaced).
    void endToEndHandInChangeAndDownload() {
        // An empty result means that the service couldn't be started, and the case ends here with
        // a message instead of failing later on a request.
        QVERIFY2(!startDemo().isEmpty(), "the demo service did not start");
        TestWait::done(session_->signIn(u"ada@orlavi.test"_s, u"learner-2025"_s));
        QVERIFY(session_->me());

        auto* list = new AssignmentsPage(session_, u"greenfield-academy"_s);
        stack_->setRoot(list);
        QVERIFY(waitLoaded(list));
        RowWidget* row = nullptr;
        // The list holds several assignments, so the row is picked by its title. The pointer stays
        // null if the title isn't found, and the check after the loop ends the case before it is
        // clicked.
        for (auto* candidate : list->findChildren<RowWidget*>(u"assignment-row"_s))
            if (candidate->row().title == u"Map skills: Lagos"_s)
                row = candidate;
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(stack_->findChild<AssignmentPage*>());
        auto* page = stack_->findChild<AssignmentPage*>();
        QVERIFY(waitLoaded(page));

        // Two files handed in.
        platform_->chooser().answers.append(
            {UploadFile{u"map.jpg"_s, QByteArray(300 * 1024, 'm')}, UploadFile{u"key.txt"_s, "Red: roads."}});
        QTest::mouseClick(_button(page, u"add-files"_s), Qt::LeftButton);
        QTRY_COMPARE(page->findChild<HandInForm*>()->picked().size(), 2);
        QTest::mouseClick(_button(page, u"hand-in"_s), Qt::LeftButton);
        // The waits on the demo service get 20 seconds instead of the macro's usual 5, since a
        // real process stores the files and answers.
        QTRY_COMPARE_WITH_TIMEOUT(noticeTexts(window_), QStringList{u"Handed in. Well done."_s}, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<Section*>(u"your-work"_s), 20000);
        QVERIFY(waitLoaded(page));
        QTRY_VERIFY(showsText(page->findChild<Section*>(u"your-work"_s), u"map.jpg (300 KB)"_s));
        QVERIFY(showsText(page->findChild<Section*>(u"your-work"_s), u"key.txt (11 B)"_s));

        // Changed: the map taken out.
        FileChip* map = nullptr;
        // The page was rebuilt after the first hand-in, so the form is looked up again, and its
        // chips may come a little later than the section above.
        QTRY_VERIFY(page->findChild<HandInForm*>() &&
                    !page->findChild<HandInForm*>()->findChildren<FileChip*>(u"file-chip"_s).isEmpty());
        for (FileChip* chip : page->findChild<HandInForm*>()->findChildren<FileChip*>(u"file-chip"_s))
            if (chip->text().startsWith(u"map.jpg"_s))
                map = chip;
        QVERIFY(map);
        QTest::mouseClick(map->action(), Qt::LeftButton);
        QTest::mouseClick(_button(page, u"hand-in"_s), Qt::LeftButton);
        // Looks for the notice among those shown instead of comparing the whole list, because the
        // one from the first hand-in may still be on screen.
        QTRY_VERIFY_WITH_TIMEOUT(noticeTexts(window_).contains(u"Your changes have been handed in."_s),
                                 20000);
        // The section already existed before this change, so its presence proves nothing. "Version
        // 2" appears only with the reloaded work, and only then are the file checks below
        // meaningful.
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<Section*>(u"your-work"_s) &&
                                     showsText(page->findChild<Section*>(u"your-work"_s), u"Version 2"_s),
                                 20000);
        auto* work = page->findChild<Section*>(u"your-work"_s);
        QVERIFY(!showsText(work, u"map.jpg (300 KB)"_s));
        QVERIFY(showsText(work, u"key.txt (11 B)"_s));

        // A teacher's file downloaded twice: two files, nothing replaced.
        auto* teachers = page->findChild<Section*>(u"assignment-instructions"_s)->findChild<FileChips*>();
        QVERIFY(teachers);
        FileChip* guide = teachers->chips().first();
        QCOMPARE(guide->text(), u"lagos-map.pdf (148 KB)"_s);
        QTest::mouseClick(guide, Qt::LeftButton);
        // Waits for the first download to be opened before the chip is pressed again; a press
        // during a transfer starts no second one, and the count would stop at 1.
        QTRY_COMPARE_WITH_TIMEOUT(platform_->opener().opened.size(), 1, 20000);
        QTest::mouseClick(guide, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(platform_->opener().opened.size(), 2, 20000);
        QTest::mouseClick(teachers->chips().at(1), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(platform_->opener().opened.size(), 3, 20000);
        const QDir downloads(platform_->folders().downloads());
        // The second copy gets " (1)" before its extension and the first keeps its name. The other
        // teacher's file is stored with underscores in place of characters in its name. The list
        // is sorted by name, so a capital W comes before the small l, and the space in "lagos-map
        // (1).pdf" before the dot in "lagos-map.pdf".
        QCOMPARE(downloads.entryList(QDir::Files, QDir::Name),
                 (QStringList{u"Week 3 _draft__ _notes_ _ answers____.txt"_s, u"lagos-map (1).pdf"_s,
                              u"lagos-map.pdf"_s}));
        // Both copies are measured, so a second download that emptied or cut short the first would
        // be noticed.
        QCOMPARE(QFileInfo(downloads.filePath(u"lagos-map.pdf"_s)).size(), 148 * 1024);
        QCOMPARE(QFileInfo(downloads.filePath(u"lagos-map (1).pdf"_s)).size(), 148 * 1024);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it for the test to link.
ORLAVI_TEST_MAIN(TestAssignments)
#include "test_assignments.moc"
