// orlavi-demo's answers for the learner's and parent's pages: home, a school's
// live classes, reasons for missed classes, children, a child and an invoice.

#include "demo_fixture.h"
#include "runner/test_registry.h"

#include "database.h"

#include <QDateTime>
#include <QTest>

#include <map>
#include <optional>
#include <set>

namespace {

// Gives the present moment in the service's own text form: UTC, whole seconds, ending in Z. Texts
// of that one form sort as the moments do, so the tests compare them as plain strings:
// "2025-03-03T08:00:00Z" < "2025-03-03T08:30:00Z".
std::string nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

// Gathers one text per item, in list order, so positions in the result match positions in the
// list. An item without the key gives "-", which keeps it apart from an item whose value is an
// empty text. A value that is there but is no string makes get() throw.
std::vector<std::string> values(const Json& list, const char* key) {
    std::vector<std::string> out;
    for (const Json& item : list)
        out.push_back(item.contains(key) ? item[key].get<std::string>() : std::string("-"));
    return out;
}

// Compares whole texts: "Algebra" would not be found in a list that holds "Algebra practice set
// 3".
bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Turns a stored text back into a moment, for sums and comparisons. The Z at its end matters: Qt
// reads an ISO text without a zone as local time, and toUTC() would then shift it.
QDateTime utc(const std::string& iso) {
    return QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate).toUTC();
}

// Whether a class of that kind may meet then: Monday to Friday, on the hour or
// half hour, day classes from 8 am to 2 pm and evening classes from 4 pm to 9 pm,
// in Lagos (one hour ahead of universal time).
bool schoolTime(const std::string& iso, const std::string& classYear) {
    // Adding an hour to the UTC value and reading its clock gives Lagos time without any time zone
    // data. The date moves along with it: Sunday 23:30 UTC becomes Monday 00:30, so the weekday
    // test below must use this value and not the UTC one.
    const QDateTime lagos = utc(iso).addSecs(60 * 60);
    // Minutes since midnight in Lagos: 07:30 UTC is 08:30 there, which makes 8 * 60 + 30 = 510.
    const int minute = lagos.time().hour() * 60 + lagos.time().minute();
    // The kind of class is told by the word "Evening" in its year name, spelled exactly so. Any
    // other name is held to the day hours.
    const bool evening = classYear.find("Evening") != std::string::npos;
    // The first minute of a range belongs to it and the last does not. A day class may start at
    // 8:00 (480) or 13:30 (810) but not at 14:00 (840); an evening class may start at 16:00 (960)
    // but not at 21:00 (1260).
    const bool inHours =
        evening ? minute >= 16 * 60 && minute < 21 * 60 : minute >= 8 * 60 && minute < 14 * 60;
    // Qt numbers the days from Monday as 1 to Sunday as 7. A start at 08:15 is minute 495, leaves
    // 15 when divided by 30 and is refused; so is a start with seconds in it.
    return lagos.date().dayOfWeek() <= 5 && inHours && minute % 30 == 0 && lagos.time().second() == 0;
}

// What the text after a prefix names, when the title starts with it.
std::optional<std::string> after(const std::string& title, const std::string& prefix,
                                 const std::string& suffix = "") {
    // The length is checked before the end of the title is compared. Without that, a title shorter
    // than the suffix would wrap the unsigned subtraction round to a huge position, and a prefix
    // and suffix that overlap could both seem to match.
    if (title.rfind(prefix, 0) != 0 || title.size() < prefix.size() + suffix.size() ||
        title.compare(title.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    // "Reminder: Essay is due tomorrow" with that prefix and suffix leaves "Essay". A title made
    // of the prefix alone gives an empty text, which still counts as a match.
    return title.substr(prefix.size(), title.size() - prefix.size() - suffix.size());
}
} // namespace

// All tests here share one running service and its data, and Qt Test runs the slots in the order
// they are declared. That order matters: learnerHome() counts missed classes and
// missedClassRecord() reads a reason before givingAReason() changes them. A new test that alters
// data belongs after the tests that count it.
class TestDemoPages : public QObject {
    Q_OBJECT

    DemoService demo_;
    // Tokens of the learner, the parent and the older child. initTestCase() fills them once and
    // the later tests share them, so no test may sign one of them out.
    std::string ada_, ngozi_, kemi_;

    // Turns the short name in a data row into a token. Names other than "ada" and "kemi" give the
    // parent's token, so a misspelt name in a row would quietly act as the parent.
    std::string tokenOf(const QString& who) {
        if (who == QLatin1String("ada"))
            return ada_;
        if (who == QLatin1String("kemi"))
            return kemi_;
        return ngozi_;
    }

    // Looks the child up by exact name in the parent's own list, because ids are not fixed in the
    // tests. The result is 0 when the name is not there.
    long long childId(const std::string& name) {
        for (const Json& child : demo_.get("/children", ngozi_).data())
            if (child["name"] == name)
                return child["id"];
        return 0;
    }

    // The missed class of that title that the token's holder may see.
    long long absenceId(const std::string& token, const std::string& title) {
        // Missed classes are found by trying the ids 1 to 30 in turn; an id the token may not see
        // answers with another status and is passed over. The lowest matching id wins, and 0 means
        // none. If the demo data grows past id 30, this bound has to grow too.
        for (int id = 1; id <= 30; ++id) {
            const Answer answer = demo_.get("/absences/" + std::to_string(id), token);
            if (answer.status == 200 && answer.data()["class_title"] == title)
                return id;
        }
        return 0;
    }

private slots:
    // When a check fails in here, Qt Test runs none of the other tests, so they can rely on a
    // running service and three usable tokens.
    void initTestCase() {
        QVERIFY2(demo_.start(), demo_.problem());
        ada_ = demo_.signIn("ada@orlavi.test", "learner-2025");
        ngozi_ = demo_.signIn("ngozi@orlavi.test", "parent-2025");
        kemi_ = demo_.signIn("kemi@orlavi.test", "kemi-learns-2025");
        QVERIFY(!ada_.empty() && !ngozi_.empty() && !kemi_.empty());
    }

    void learnerHome() {
        const Answer answer = demo_.get("/home", ada_);
        QVERIFY2(answer.status == 200, answerText(answer));
        const Json home = answer.data();
        JSON_COMPARE(home["user"]["name"], Json("Ada Okafor"));
        // Twelve unread against the five notifications listed further down: the counter covers
        // more than the page shows.
        JSON_COMPARE(home["user"]["unread_notifications"], Json(12));
        // Compares the whole list, so an extra school, a lost one or another order fails here.
        QVERIFY(values(home["enrolments"], "school") ==
                std::vector<std::string>({"Greenfield Academy", "Riverside College"}));

        const Json live = home["live"];
        // The size comes first because the checks below read entries 0 to 2 by position, and
        // reading past the end of a constant JSON list is undefined.
        QCOMPARE(live.size(), 8u);
        for (const Json& item : live)
            for (const char* key : {"id", "school_slug", "title", "status", "starts_at", "duration_minutes",
                                    "class", "host", "can_join"})
                QVERIFY2(item.contains(key), key);
        // The list is ordered by start time, so the class already running stands before the ones
        // still to come.
        JSON_COMPARE(live[0]["status"], Json("live"));
        JSON_COMPARE(live[0]["can_join"], Json(true));
        JSON_COMPARE(live[1]["status"], Json("scheduled")); // starts within minutes: may be entered
        JSON_COMPARE(live[1]["can_join"], Json(true));
        // The third class starts too far ahead: being on the list is not enough to be let in.
        JSON_COMPARE(live[2]["can_join"], Json(false));
        // Sorting the texts is the same as sorting the moments, as all of them have the one UTC
        // form.
        const auto starts = values(live, "starts_at");
        QVERIFY(std::is_sorted(starts.begin(), starts.end()));

        // An assignment without a deadline shows up here as "-", the filler that values() puts in.
        const auto due = values(home["due"], "due_at");
        QVERIFY2(due.front() < nowText(), "work past its deadline still counts as due");
        QCOMPARE(due.back(), std::string("-")); // no deadline: last, without due_at
        QVERIFY(!contains(values(home["due"], "title"), "Algebra practice set 3")); // handed in
        // Only work that can still be handed in: what the assignments page shows as due or overdue.
        const auto dueTitles = values(home["due"], "title");
        QVERIFY(contains(dueTitles, "Comprehension passage")); // past its deadline, late work accepted
        QVERIFY(!contains(dueTitles, "Fractions worksheet"));  // past its deadline
        QVERIFY(!contains(dueTitles, "Art portfolio"));        // closed by the teacher
        // Collects the state label of each assignment in both schools, keyed by title, to hold the
        // home page against the assignments pages. The titles must differ between the schools, or
        // a later one would replace an earlier one.
        std::map<std::string, std::string> labels;
        for (const char* slug : {"greenfield-academy", "riverside-college"})
            for (const Json& item : demo_.get(std::string("/schools/") + slug + "/assignments", ada_).data())
                labels[item["title"]] = item["state_label"];
        // First direction: whatever the home page lists is Due or Overdue on the assignments page.
        // A title unknown there gets an empty label from the map and fails too.
        for (const std::string& title : dueTitles)
            QVERIFY2(labels[title] == "Due" || labels[title] == "Overdue",
                     (title + ": " + labels[title]).c_str());
        // Second direction: with the titles proved right above, equal numbers mean that the home
        // page leaves out no Due or Overdue work.
        QCOMPARE(dueTitles.size(), size_t(std::count_if(labels.begin(), labels.end(), [](const auto& l) {
                     return l.second == "Due" || l.second == "Overdue";
                 })));

        // Three missed classes still want a reason at this point. givingAReason() runs later and
        // takes explained ones off this list.
        QCOMPARE(home["missed_classes"].size(), 3u);
        for (const Json& item : home["missed_classes"])
            for (const char* key : {"id", "class_title", "missed_at", "reply_by"})
                QVERIFY2(item.contains(key), key);
        // A learner gets an empty list, not a page without the key, so the app can read it without
        // asking first.
        JSON_COMPARE(home["children"], Json::array());
        QCOMPARE(home["notifications"].size(), 5u);
        JSON_COMPARE(home["notifications"][0]["read"], Json(false));
    }

    // The parent's page has the same shape as the learner's, with the learning parts empty and the
    // children filled in.
    void parentHome() {
        const Json home = demo_.get("/home", ngozi_).data();
        JSON_COMPARE(home["enrolments"], Json::array());
        JSON_COMPARE(home["live"], Json::array());
        // The order counts as well: Tolu comes first, then Kemi.
        QVERIFY(values(home["children"], "name") == std::vector<std::string>({"Tolu Bello", "Kemi Bello"}));
        for (const Json& child : home["children"])
            for (const char* key : {"id", "name", "level", "class_year"})
                QVERIFY2(child.contains(key), key);
        // The children's missed classes are the parent's to explain.
        const auto students = values(home["missed_classes"], "student");
        QVERIFY(contains(students, "Tolu Bello") && contains(students, "Kemi Bello"));
    }

    // Opening a profile with the PIN gives a second token that stands for the child. The same
    // /home request then answers as Tolu, while the parent's token stays in use for the tests
    // after this one.
    void homeInsideAChildProfile() {
        const Json opened = demo_
                                .post("/profiles/" + std::to_string(childId("Tolu Bello")) + "/open",
                                      {{"pin", "2468"}}, ngozi_)
                                .data();
        const Json home = demo_.get("/home", opened["token"]).data();
        JSON_COMPARE(home["user"]["name"], Json("Tolu Bello"));
        QVERIFY(values(home["enrolments"], "class") == std::vector<std::string>({"Primary 5 Rose"}));
        JSON_COMPARE(home["children"], Json::array());
        // A student of her school, like the other learners.
        JSON_COMPARE(demo_.get("/me", opened["token"]).data()["roles"], Json({"learner", "inst_student"}));
    }

    // A school the learner is not in, one still in review and one that does not exist share the
    // status 404, so the answer does not tell them apart.
    void liveClassesOfASchool_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("status");
        QTest::newRow("learner's school") << "ada"
                                          << "greenfield-academy" << 200;
        QTest::newRow("learner's other school") << "ada"
                                                << "riverside-college" << 200;
        QTest::newRow("school the learner is not in") << "ada"
                                                      << "harmattan-hills" << 404;
        QTest::newRow("school still in review") << "ada"
                                                << "sunrise-montessori" << 404;
        QTest::newRow("no such school") << "ada"
                                        << "nowhere" << 404;
        QTest::newRow("another learner's class") << "kemi"
                                                 << "riverside-college" << 200;
    }
    void liveClassesOfASchool() {
        QFETCH(QString, who);
        QFETCH(QString, slug);
        QFETCH(int, status);
        const Answer answer = demo_.get("/schools/" + slug.toStdString() + "/live", tokenOf(who));
        QVERIFY2(answer.status == status, answerText(answer));
        // Refused rows stop here, as their answers carry no lists to read.
        if (status != 200)
            return;
        const Json upcoming = answer.data()["upcoming"];
        const Json recent = answer.data()["recent"];
        // Both lists need entries, or the loops below would pass without checking anything.
        QVERIFY(!upcoming.empty() && !recent.empty());
        for (const Json& item : upcoming) {
            JSON_COMPARE(item["school_slug"], Json(slug.toStdString()));
            QVERIFY(item["status"] == "live" || item["status"] == "scheduled");
        }
        for (const Json& item : recent)
            QVERIFY(item["status"] == "ended" || item["status"] == "cancelled");
        const auto up = values(upcoming, "starts_at");
        const auto past = values(recent, "starts_at");
        QVERIFY(std::is_sorted(up.begin(), up.end()));
        // Walking the recent classes backwards must give rising times, so the list itself runs
        // from the newest to the oldest. The upcoming list runs the other way.
        QVERIFY(std::is_sorted(past.rbegin(), past.rend()));
        // Entering is for classes running now or starting within minutes.
        for (const Json& item : upcoming)
            if (item["can_join"].get<bool>())
                QVERIFY(
                    item["status"] == "live" ||
                    item["starts_at"].get<std::string>() <
                        QDateTime::currentDateTimeUtc().addSecs(11 * 60).toString(Qt::ISODate).toStdString());
    }

    // Whether a class may be entered depends on who asks as well as on the time: Kemi's running
    // class is closed to her parent and open to Kemi herself.
    void parentSeesAChildsLiveClassWithoutJoining() {
        const Json child = demo_.get("/children/" + std::to_string(childId("Kemi Bello")), ngozi_).data();
        JSON_COMPARE(child["live"][0]["status"], Json("live"));
        JSON_COMPARE(child["live"][0]["can_join"], Json(false));
        const Json mine = demo_.get("/home", kemi_).data();
        JSON_COMPARE(mine["live"][0]["can_join"], Json(true));
    }

    // Must run before givingAReason(), whose last row changes the reason for Basic Science from
    // illness to family.
    void missedClassRecord() {
        const long long id = absenceId(ada_, "Basic Science");
        const Json absence = demo_.get("/absences/" + std::to_string(id), ada_).data();
        for (const char* key :
             {"class_title", "student", "missed_at", "label", "reply_by", "open", "reasons", "reason"})
            QVERIFY2(absence.contains(key), key);
        JSON_COMPARE(absence["reason"], Json("illness"));
        JSON_COMPARE(absence["open"], Json(true));
        JSON_COMPARE(absence["label"], Json("Reason given: Illness"));
        // Joins the codes in the order the answer holds them. This needs a Json type that keeps
        // the order sent: one that sorts its keys would put "family" first and fail the comparison
        // below.
        std::string order;
        for (const auto& [code, label] : absence["reasons"].items())
            order += code + " ";
        QCOMPARE(order, std::string("illness medical family transport religious other "));

        // The reply time for this class is over, and no reason was given. The key "reason" is
        // still there, holding null.
        const Json closed =
            demo_.get("/absences/" + std::to_string(absenceId(ada_, "Physical Education")), ada_).data();
        JSON_COMPARE(closed["open"], Json(false));
        JSON_COMPARE(closed["reason"], Json(nullptr));
    }

    // The rows share the service's data. Refused replies change nothing, so Mathematics can serve
    // several rows, while each accepted reply uses a missed class of its own. A further accepted
    // row needs a title that no other row relies on.
    void givingAReason_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("fields");
        QTest::newRow("Other without a note") << "ada"
                                              << "ada"
                                              << "Mathematics"
                                              << "other"
                                              << "" << 422 << "note";
        // Three spaces count as no note at all, with the same error on the same field as an empty
        // one.
        QTest::newRow("Other with only spaces") << "ada"
                                                << "ada"
                                                << "Mathematics"
                                                << "other"
                                                << "   " << 422 << "note";
        QTest::newRow("no reason") << "ada"
                                   << "ada"
                                   << "Mathematics"
                                   << ""
                                   << "" << 422 << "reason";
        QTest::newRow("a reason the school does not offer") << "ada"
                                                            << "ada"
                                                            << "Mathematics"
                                                            << "holiday"
                                                            << "" << 422 << "reason";
        // A reply that comes too late is a conflict with the state of the record (409) and not a
        // mistake in the form, so no field is named.
        QTest::newRow("reply time over") << "ada"
                                         << "ada"
                                         << "Physical Education"
                                         << "illness"
                                         << "" << 409 << "";
        QTest::newRow("decided by the school") << "ada"
                                               << "ada"
                                               << "Social Studies"
                                               << "illness"
                                               << "" << 409 << "";
        // Kemi sends the id of Ada's missed class. The answer is 404, as if the record did not
        // exist.
        QTest::newRow("someone else's missed class") << "kemi"
                                                     << "ada"
                                                     << "Mathematics"
                                                     << "illness"
                                                     << "" << 404 << "";
        QTest::newRow("Other with a note") << "ada"
                                           << "ada"
                                           << "Further Mathematics"
                                           << "other"
                                           << "The bus broke down." << 200 << "";
        // Here the parent is both owner and sender: her token can see and explain the missed class
        // of a child.
        QTest::newRow("parent for a child") << "ngozi"
                                            << "ngozi"
                                            << "Numeracy"
                                            << "medical"
                                            << "" << 200 << "";
        QTest::newRow("changing a reason given") << "ada"
                                                 << "ada"
                                                 << "Basic Science"
                                                 << "family"
                                                 << "" << 200 << "";
    }
    void givingAReason() {
        QFETCH(QString, who);
        QFETCH(QString, owner);
        QFETCH(QString, title);
        QFETCH(QString, reason);
        QFETCH(QString, note);
        QFETCH(int, status);
        QFETCH(QString, fields);
        // The id is looked up with the owner's token, since the sender may not be allowed to see
        // the record at all.
        const long long id = absenceId(tokenOf(owner), title.toStdString());
        // Without this check an unknown title would send the request to id 0, and a row that
        // expects 404 could pass for the wrong reason.
        QVERIFY(id > 0);
        const Answer answer =
            demo_.post("/absences/" + std::to_string(id) + "/reason",
                       {{"reason", reason.toStdString()}, {"note", note.toStdString()}}, tokenOf(who));
        QVERIFY2(answer.status == status, answerText(answer));
        // Compared on success as well, where the list of fields must be empty.
        QCOMPARE(QString::fromStdString(answer.fieldKeys()), fields);
        if (status != 200)
            return;
        JSON_COMPARE(answer.data()["reason"], Json(reason.toStdString()));
        // Explained: no longer among the missed classes on the home page.
        const Json home = demo_.get("/home", tokenOf(who)).data();
        QVERIFY(!contains(values(home["missed_classes"], "class_title"), title.toStdString()));
    }

    void childrenList() {
        const Json list = demo_.get("/children", ngozi_).data();
        QCOMPARE(list.size(), 2u);
        for (const Json& child : list)
            for (const char* key :
                 {"id", "name", "relationship", "level", "class_year", "has_pin", "own_login"})
                QVERIFY2(child.contains(key), key);
        // The two children are opposite cases: the first has a PIN and no login of her own, the
        // second a login and no PIN.
        JSON_COMPARE(list[0]["has_pin"], Json(true));
        JSON_COMPARE(list[0]["own_login"], Json(false));
        JSON_COMPARE(list[1]["has_pin"], Json(false));
        JSON_COMPARE(list[1]["own_login"], Json(true));
        // A learner is refused the list itself with 403, whereas a child who is not the parent's
        // own gives 404.
        QCOMPARE(demo_.get("/children", ada_).status, 403);
    }

    void childPage() {
        const Answer answer = demo_.get("/children/" + std::to_string(childId("Tolu Bello")), ngozi_);
        QVERIFY2(answer.status == 200, answerText(answer));
        const Json child = answer.data();
        for (const char* key :
             {"name", "level", "class_year", "schools", "missed_classes", "live", "work", "fees"})
            QVERIFY2(child.contains(key), key);
        JSON_COMPARE(child["schools"][0]["class"], Json("Primary 5 Rose"));
        JSON_COMPARE(child["schools"][0]["school"], Json("Greenfield Academy"));

        // Each flag is raised by at least one piece of work, wherever it stands in the list, so
        // the check after the loop does not depend on the order.
        bool zeroScore = false, lateUnmarked = false, noDeadline = false;
        for (const Json& item : child["work"]) {
            for (const char* key : {"title", "class", "school", "handed_in", "late"})
                QVERIFY2(item.contains(key), key);
            // A score of 0 is a mark and must be sent; work without a mark has no "score" key.
            // Asking contains() first keeps the two apart.
            zeroScore |= item.contains("score") && item["score"] == 0;
            lateUnmarked |=
                item["handed_in"].get<bool>() && item["late"].get<bool>() && !item.contains("score");
            noDeadline |= !item.contains("due_at");
        }
        QVERIFY(zeroScore && lateUnmarked && noDeadline);

        // A set records which statuses occur, not how many invoices have each.
        std::set<std::string> statuses;
        for (const Json& fee : child["fees"]) {
            for (const char* key :
                 {"id", "number", "term", "school", "due_on", "balance", "total", "status_label", "status"})
                QVERIFY2(fee.contains(key), key);
            // Amounts begin with the naira sign. rfind() with position 0 looks at the start of the
            // text only.
            QVERIFY(fee["total"]["text"].get<std::string>().rfind("\u20A6", 0) == 0);
            statuses.insert(fee["status"]);
        }
        QVERIFY(statuses == std::set<std::string>({"paid", "partial"}));

        const Json kemi = demo_.get("/children/" + std::to_string(childId("Kemi Bello")), ngozi_).data();
        statuses.clear();
        for (const Json& fee : kemi["fees"])
            statuses.insert(fee["status"]);
        QVERIFY(statuses == std::set<std::string>({"paid", "overdue", "unpaid"}));
        // One invoice belongs to no term. Its key is present with an empty text; an absent key
        // would show up as "-" and fail.
        QVERIFY(contains(values(kemi["fees"], "term"), ""));

        // Ada exists but is not this parent's child, and she gets the same 404 as an id that is no
        // number.
        const long long ada = demo_.get("/me", ada_).data()["id"];
        QCOMPARE(demo_.get("/children/" + std::to_string(ada), ngozi_).status, 404);
        QCOMPARE(demo_.get("/children/abc", ngozi_).status, 404);
    }

    void invoice() {
        const long long tolu = childId("Tolu Bello");
        // Stays 0 when no invoice is partly paid; the request below would then not find one and
        // fail on its status.
        long long invoiceId = 0;
        const Json fees = demo_.get("/children/" + std::to_string(tolu), ngozi_).data()["fees"];
        for (const Json& fee : fees)
            if (fee["status"] == "partial")
                invoiceId = fee["id"];
        const std::string path =
            "/children/" + std::to_string(tolu) + "/invoices/" + std::to_string(invoiceId);
        const Answer answer = demo_.get(path, ngozi_);
        QVERIFY2(answer.status == 200, answerText(answer));
        const Json invoice = answer.data();
        for (const char* key : {"number", "school", "term", "issued_on", "due_on", "status", "status_label",
                                "lines", "total", "paid", "balance", "payments"})
            QVERIFY2(invoice.contains(key), key);
        QCOMPARE(invoice["lines"].size(), 3u);
        // The three amounts belong together: 185,000 in total less 60,000 paid leaves a balance of
        // 125,000.
        JSON_COMPARE(invoice["total"]["text"], Json("\u20A6185,000.00"));
        JSON_COMPARE(invoice["paid"]["text"],
                     Json("\u20A660,000.00")); // the reversed payment counts for nothing
        JSON_COMPARE(invoice["balance"]["text"], Json("\u20A6125,000.00"));
        // A reversed payment stays on the list, marked as such, although the paid amount above
        // leaves it out.
        QCOMPARE(invoice["payments"].size(), 2u);
        JSON_COMPARE(invoice["payments"][0]["method"], Json("Bank transfer")); // as the school writes it
        JSON_COMPARE(invoice["payments"][1]["method"], Json("POS"));
        JSON_COMPARE(invoice["payments"][1]["reversed"], Json(true));
        for (const Json& payment : invoice["payments"])
            for (const char* key : {"receipt_no", "paid_on", "method", "reversed", "amount"})
                QVERIFY2(payment.contains(key), key);

        // The invoice belongs to Tolu, not to Kemi; and only to her parent.
        QCOMPARE(demo_
                     .get("/children/" + std::to_string(childId("Kemi Bello")) + "/invoices/" +
                              std::to_string(invoiceId),
                          ngozi_)
                     .status,
                 404);
        // The learner is refused with 403, while the parent asking under the wrong child gets 404.
        QCOMPARE(demo_.get(path, ada_).status, 403);
    }

    // Only the classes on now and about to start sit at the present moment; every
    // other lesson and every missed class keeps the times of its school.
    void classesKeepSchoolTimes() {
        // The tables are read directly, because a page answers for one account and this rule
        // covers the classes of all of them.
        demo::Database db(demo_.databasePath().toStdString(), true);
        demo::Statement lessons = db.prepare(R"(
            SELECT l.title, l.starts_at, l.ends_at, c.class_year FROM live_classes l
            JOIN classes c ON c.id = l.class_id)");
        // A lesson of the school's timetable may itself be on now, depending on
        // when the test runs: it counts as present and as kept.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        int kept = 0, present = 0, offTimetable = 0;
        while (lessons.step()) {
            // A lesson counts as on now from ten minutes before its start until its end. One that
            // runs from 10:00 to 10:40 counts from 09:50 to 10:40.
            const bool onNow = utc(lessons.text(1)) <= now.addSecs(10 * 60) && utc(lessons.text(2)) >= now;
            present += onNow;
            if (schoolTime(lessons.text(1), lessons.text(3))) {
                ++kept;
                continue;
            }
            // A start outside school hours is accepted only for a lesson placed around the present
            // moment.
            QVERIFY2(onNow, (lessons.text(0) + " of " + lessons.text(3) + " at " + lessons.text(1)).c_str());
            ++offTimetable;
        }
        // Guards against a test that proves nothing: many timetable lessons must have been seen,
        // at least two lessons must be on now or about to start, and at most three may lie off the
        // timetable.
        QVERIFY(kept > 100);
        QVERIFY(present >= 2);
        QVERIFY(offTimetable <= 3);

        demo::Statement missed = db.prepare(R"(
            SELECT a.class_title, a.missed_at, c.class_year FROM absences a JOIN classes c ON c.id = a.class_id)");
        // Missed classes get no allowance for the present moment: each must have begun at a time
        // its class may meet.
        while (missed.step())
            QVERIFY2(schoolTime(missed.text(1), missed.text(2)),
                     (missed.text(0) + " of " + missed.text(2) + " missed at " + missed.text(1)).c_str());
    }

    // The two flags say which alerts an account may have. Alerts about assignments need a learner;
    // alerts about a lesson need a learner or a teacher; other accounts may have neither.
    void alertsAreEachAccountsOwn_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("learner");
        QTest::addColumn<bool>("teacher");
        QTest::newRow("learner in two schools") << "ada@orlavi.test" << true << false;
        QTest::newRow("older child") << "kemi@orlavi.test" << true << false;
        QTest::newRow("parent") << "ngozi@orlavi.test" << false << false;
        QTest::newRow("teacher") << "daniel@orlavi.test" << false << true;
        QTest::newRow("second teacher") << "halima@orlavi.test" << false << true;
        QTest::newRow("school admin") << "funmi@orlavi.test" << false << false;
        QTest::newRow("proprietor") << "chidi@orlavi.test" << false << false;
        QTest::newRow("owner of a pending school") << "musa@orlavi.test" << false << false;
        QTest::newRow("educator") << "grace@orlavi.test" << false << true; // of her own class
        QTest::newRow("super admin") << "tunde@orlavi.test" << false << false;
        QTest::newRow("support admin") << "zainab@orlavi.test" << false << false;
    }
    void alertsAreEachAccountsOwn() {
        QFETCH(QString, email);
        QFETCH(bool, learner);
        QFETCH(bool, teacher);
        demo::Database db(demo_.databasePath().toStdString(), true);
        const int64_t me = db.scalar("SELECT id FROM users WHERE email = ?", email.toStdString());
        // The work of the learner's own classes: title -> due, whether marked.
        std::map<std::string, std::pair<std::string, bool>> work;
        // The left join keeps work that was never handed in. Its score is NULL, so the third
        // column comes out as 0, not marked. Work without a deadline gets '' as its due time,
        // which sorts before any real time, so the later check "marked after it was due" holds for
        // it.
        demo::Statement own = db.prepare(R"(
            SELECT a.title, COALESCE(a.due_at, ''), s.score IS NOT NULL AND s.marked AND s.released FROM assignments a
            JOIN enrolments e ON e.class_id = a.class_id AND e.user_id = ?1
            LEFT JOIN submissions s ON s.assignment_id = a.id AND s.user_id = ?1)");
        own.bind(me);
        while (own.step())
            work[own.text(0)] = {own.text(1), own.integer(2) != 0};

        // Oldest first, so the time at which work was set is already noted when a later alert says
        // it was marked.
        demo::Statement alerts = db.prepare("SELECT title, created_at, read_at IS NULL FROM notifications "
                                            "WHERE user_id = ? ORDER BY created_at, id");
        alerts.bind(me);
        const std::string now = nowText();
        std::map<std::string, std::string> setAt;
        int count = 0, unread = 0;
        while (alerts.step()) {
            const std::string title = alerts.text(0), at = alerts.text(1);
            // Names the alert in each failure message, as the same checks run over many alerts.
            const QByteArray where = QByteArray::fromStdString(title + " at " + at);
            ++count;
            unread += int(alerts.integer(2));
            QVERIFY2(at < now, where);
            // At most one of these three holds a value, as the prefixes differ. What it holds is
            // the bare assignment title, the key used in the map of work.
            const auto set = after(title, "New work set: ");
            const auto marked = after(title, "Marked: ");
            const auto reminded = after(title, "Reminder: ", " is due tomorrow");
            for (const auto& named : {set, marked, reminded})
                if (named)
                    QVERIFY2(learner && work.count(*named), where); // work of the learner's own classes
            if (set)
                setAt[*set] = at;
            if (marked) {
                // Looking the title up with [] adds nothing here: the loop above has just shown
                // that it is in the map.
                QVERIFY2(work[*marked].second && work[*marked].first < at, where); // marked once it was due
                QVERIFY2(!setAt.count(*marked) || setAt[*marked] < at, where);     // after it was set
            }
            // The alert goes out 15 minutes ahead: one created at 16:45 must belong to a lesson
            // that starts at 17:00. The sum is turned back into the stored text form, so the query
            // can compare the two as texts.
            if (const auto lesson = after(title, "Live class soon: ")) {
                QVERIFY2(learner || teacher, where);
                const QString starts = utc(at).addSecs(15 * 60).toString(Qt::ISODate);
                // A teacher's lesson is matched through its host, a learner's through the
                // enrolment. The enrolments stand in a subquery and not in a join, so that one
                // lesson is counted once.
                const int64_t found = db.scalar(R"(
                    SELECT COUNT(*) FROM live_classes l WHERE l.title = ?1 AND l.starts_at = ?2
                      AND (l.host_id = ?3 OR l.class_id IN (SELECT class_id FROM enrolments WHERE user_id = ?3)))",
                                                *lesson, starts.toStdString(), me);
                QVERIFY2(found == 1, where); // one of the account's own lessons, 15 minutes before it
            }
        }
        // An account without alerts would pass the loop untouched, so each must have some, with at
        // least one unread.
        QVERIFY(count > 0);
        QVERIFY(unread > 0);
    }
};

// The class is defined in this source file, so the output of moc is included after it, where the
// full class is known.
ORLAVI_TEST_GUILESS_MAIN(TestDemoPages)
#include "test_demo_pages.moc"
