// Tests and exams of a school: the list, one exam, starting or resuming an
// attempt, saving answers, handing in, and the marked answers.
//
// The attempt's clock is the service's: an attempt ends at its `ends_at`, and one
// left running past it counts as handed in by itself. Choice questions and short
// answers that match an accepted answer are marked at once; essays wait for the
// teacher, and results show only once the school has released them.

#include "activity_words.h"
#include "records.h"
#include "service.h"
#include "sign_ins.h"
#include "text.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <set>

namespace demo {

namespace {

// Answers that arrive this long after the time is over still count: they were
// given in time and spent the moment in transit.
constexpr int64_t kGraceSeconds = 10;

// One row of kExamColumns, filled by readExam. An empty opensAt or closesAt means the window has
// no limit on that side, and an empty passMark is sent to the page as null. `flaky` matters only
// to saveAnswer, and only where the service allows faults.
struct Exam {
    int64_t id = 0;
    std::string title, kind, klass, subject, instructions;
    int64_t durationMinutes = 0, maxAttempts = 1;
    std::optional<std::string> opensAt, closesAt;
    std::optional<int64_t> passMark;
    bool freeNavigation = true, released = false, answersVisible = false, flaky = false;
};

// One sitting of a test. endsAt is fixed when the attempt starts and does not move when it is
// resumed; submittedAt stays empty while the attempt is running.
struct Attempt {
    int64_t id = 0;
    std::string endsAt;
    std::optional<std::string> submittedAt;
};

// The select that both loadExam and listExams build on. It ends inside its WHERE, so a caller can
// append " AND ..." or " ORDER BY ...", and a further parameter starts at ?3. The join to
// enrolments is the access rule: a test is found only for someone enrolled in its class, at an
// approved school. readExam reads these columns by position, so a change to their order has to be
// made in both places.
const char* const kExamColumns = R"(
    SELECT x.id, x.title, x.kind, c.name, x.subject, x.instructions, x.duration_minutes, x.max_attempts,
           x.opens_at, x.closes_at, x.pass_mark, x.free_navigation, x.released, x.answers_visible, x.flaky
    FROM exams x JOIN classes c ON c.id = x.class_id JOIN institutions i ON i.id = c.institution_id
    JOIN enrolments e ON e.class_id = x.class_id AND e.user_id = ?1
    WHERE i.slug = ?2 AND i.status = 'approved')";

// Expects the statement to stand on a row of kExamColumns; the numbers are positions in that
// select. Times and pass mark are read as optional so that a missing value is not taken for an
// empty text or a zero.
Exam readExam(Statement& st) {
    Exam x;
    x.id = st.integer(0);
    x.title = st.text(1);
    x.kind = st.text(2);
    x.klass = st.text(3);
    x.subject = st.text(4);
    x.instructions = st.text(5);
    x.durationMinutes = st.integer(6);
    x.maxAttempts = st.integer(7);
    x.opensAt = st.optText(8);
    x.closesAt = st.optText(9);
    x.passMark = st.optInteger(10);
    x.freeNavigation = st.integer(11) != 0;
    x.released = st.integer(12) != 0;
    x.answersVisible = st.integer(13) != 0;
    x.flaky = st.integer(14) != 0;
    return x;
}

// The school must be one the caller learns at; the exam one of their classes'.
Exam loadExam(Service& service, const Call& call) {
    // Part 1 of the path is the school's slug and part 2 the test's id.
    const int64_t id = call.id(2, "We could not find that test.");
    Statement st = service.db.prepare(std::string(kExamColumns) + " AND x.id = ?3");
    st.bind(call.me().userId, call.part(1), id);
    // A test that does not exist and one in a class the caller is not enrolled in get the same
    // reply, so the reply does not tell them apart.
    if (!st.step())
        throw notFound("We could not find that test.");
    return readExam(st);
}

// The opening time is inside the window and the closing time outside it: with 09:00 to 10:00, a
// start at 09:00:00 is allowed and one at 10:00:00 is not. Times are compared as text, which works
// only while they share one format that sorts by time. Only a new attempt is held to the window;
// startExam resumes a running one without asking.
bool windowOpen(const Exam& x, const std::string& now) {
    return (!x.opensAt || *x.opensAt <= now) && (!x.closesAt || *x.closesAt > now);
}

// What an answer is worth: choice questions against their right options, short
// answers against the accepted ones; essays (and anything else) wait for a teacher.
std::optional<int64_t> autoMark(const std::string& type, int64_t marks, const Json& options,
                                const Json& accepted, const Json& answer) {
    // The ids of the options marked correct. An option without a "correct" key counts as wrong.
    std::set<int64_t> right;
    for (const Json& o : options)
        if (o.value("correct", false))
            right.insert(o.value("id", int64_t(0)));
    // Anything but a whole number, such as the null of an answer taken back, earns 0 rather than
    // no mark, so it does not leave the attempt waiting for a teacher.
    if (type == "single" || type == "true_false") {
        if (!answer.is_number_integer())
            return 0;
        return right.count(answer.get<int64_t>()) ? marks : 0;
    }
    // All or nothing, in any order: if options 2 and 5 are right, [5, 2] earns full marks while
    // [2] and [2, 5, 7] earn 0. Comparing sets is what makes order and repeats irrelevant.
    if (type == "multiple") {
        std::set<int64_t> chosen;
        if (answer.is_array())
            for (const Json& item : answer)
                if (item.is_number_integer())
                    chosen.insert(item.get<int64_t>());
        return chosen == right ? marks : 0;
    }
    if (type == "short_text") {
        // Trims both ends and lowers the case, so " Paris\n" matches "paris"; spaces inside the
        // text still count. A text of blanks alone becomes empty: the first erase removes
        // everything and the second then starts at 0. The unsigned char parameter matters because
        // tolower is undefined for negative values, which bytes above 127 can be in a plain char.
        auto norm = [](std::string text) {
            text.erase(0, text.find_first_not_of(" \t\n"));
            text.erase(text.find_last_not_of(" \t\n") + 1);
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            return text;
        };
        if (!answer.is_string())
            return 0;
        for (const Json& a : accepted)
            if (a.is_string() && norm(a.get<std::string>()) == norm(answer.get<std::string>()))
                return marks;
        return std::nullopt; // a teacher looks at answers the list does not hold
    }
    // No mark, as opposed to a mark of 0: markAttempt leaves the answer unmarked and resultOf
    // keeps the result waiting.
    return std::nullopt;
}

// Whether an answer is one the question can take: one of its options, a list of
// its options each once, or a text within the length the page allows. Null
// takes an answer back.
bool fitsQuestion(const std::string& type, const Json& options, const Body& answer) {
    if (answer.is_null())
        return true;
    // Ids are checked against the question's own options, so an id from another question is
    // refused unless this question has the same one.
    std::set<int64_t> offered;
    for (const Json& o : options)
        offered.insert(o.value("id", int64_t(0)));
    auto offeredOption = [&](const Body& id) {
        return id.is_number_integer() && offered.count(id.get<int64_t>());
    };
    if (type == "single" || type == "true_false")
        return offeredOption(answer);
    if (type == "multiple") {
        // A list longer than the options must hold a repeat or an unknown id, so it is refused
        // before the loop. An empty list passes.
        if (!answer.is_array() || answer.size() > offered.size())
            return false;
        // insert() reports false in `second` for an id already chosen, which is how a repeat such
        // as [2, 2] is caught.
        std::set<int64_t> chosen;
        for (const Body& id : answer)
            if (!offeredOption(id) || !chosen.insert(id.get<int64_t>()).second)
                return false;
        return true;
    }
    // Every type that is not a choice is taken as text: up to 300 characters for a short answer,
    // 20,000 for the rest.
    if (!answer.is_string())
        return false;
    return characters(answer.get<std::string>()) <= (type == "short_text" ? 300u : 20000u);
}

// Marks every answer of a handed-in attempt that can be marked without a teacher.
void markAttempt(Service& service, int64_t attemptId) {
    // Only answers without a mark are picked up, so marks already given are kept and running this
    // again on the same attempt is harmless to them.
    Statement st = service.db.prepare(R"(
        SELECT q.id, q.type, q.marks, q.options, q.accepted, a.answer FROM exam_answers a
        JOIN exam_questions q ON q.id = a.question_id WHERE a.attempt_id = ? AND a.marks_awarded IS NULL)");
    st.bind(attemptId);
    // Marks are gathered first and written after the reset, so the updates do not change
    // exam_answers while the select is still reading it.
    std::vector<std::pair<int64_t, int64_t>> marked;
    while (st.step()) {
        const auto mark = autoMark(st.text(1), st.integer(2), Json::parse(st.text(3)),
                                   Json::parse(st.text(4)), Json::parse(st.text(5)));
        // Answers that autoMark leaves open are skipped and keep their null mark, which resultOf
        // counts as waiting for the teacher.
        if (mark)
            marked.emplace_back(st.integer(0), *mark);
    }
    st.reset();
    for (const auto& [questionId, mark] : marked)
        service.db.run("UPDATE exam_answers SET marks_awarded = ? WHERE attempt_id = ? AND question_id = ?",
                       mark, attemptId, questionId);
}

// Attempts left running past their time count as handed in by themselves.
void closeOverdueAttempts(Service& service, int64_t examId, int64_t userId) {
    const std::string now = service.nowText();
    // An attempt is overdue from the very second it ends; the grace for late answers belongs to
    // attemptForAnswer and is not applied here.
    Statement st = service.db.prepare("SELECT id, ends_at FROM exam_attempts WHERE exam_id = ? AND user_id = "
                                      "? AND submitted_at IS NULL AND ends_at <= ?");
    st.bind(examId, userId, now);
    // Copied out before anything is written, because the loop below sets submitted_at, which this
    // select filters on.
    std::vector<std::pair<int64_t, std::string>> overdue;
    while (st.step())
        overdue.emplace_back(st.integer(0), st.text(1));
    st.reset();
    // The usual case: nothing ran out, so the title, needed only for the activity entries, is not
    // looked up.
    if (overdue.empty())
        return;
    Statement exam = service.db.prepare("SELECT title FROM exams WHERE id = ?");
    exam.bind(examId);
    const std::string title = exam.step() ? exam.text(0) : std::string();
    exam.finish();
    for (const auto& [id, endsAt] : overdue) {
        // The hand-in is dated to the end of the attempt, not to the moment it was noticed: one
        // that ended at 10:30 and is found at 14:00 is stored as 10:30. resultOf picks the latest
        // attempt by this time.
        service.db.run("UPDATE exam_attempts SET submitted_at = ?, auto_submitted = 1 WHERE id = ?", endsAt,
                       id);
        markAttempt(service, id);
        // Handed in by the clock, not from any address.
        logActivity(service, userId, "exam.handed_in", "exam", examId, words::handedInWhenTimeRanOut(title),
                    "");
    }
}

// The newest attempt not handed in. It does not look at the clock, so an attempt past its end is
// still returned until something closes it. Callers deal with that themselves: examRecord and
// startExam close overdue attempts first, attemptForAnswer checks the end, and submitExam caps the
// recorded time.
std::optional<Attempt> runningAttempt(Service& service, int64_t examId, int64_t userId) {
    Statement st = service.db.prepare(
        "SELECT id, ends_at FROM exam_attempts WHERE exam_id = ? AND user_id = ? AND submitted_at IS NULL "
        "ORDER BY id DESC LIMIT 1");
    st.bind(examId, userId);
    if (!st.step())
        return std::nullopt;
    return Attempt{st.integer(0), st.text(1), std::nullopt};
}

// Never negative: an attempt past its end, or an end that cannot be read as a time, gives 0.
int64_t secondsUntil(Service& service, const std::string& endsAt) {
    const auto end = parseIsoTime(endsAt);
    if (!end)
        return 0;
    return std::max<int64_t>(0, (*end - service.clock.now()).count());
}

// The result of the caller's latest handed-in attempt, or null.
Json resultOf(Service& service, const Exam& x, int64_t userId) {
    // Latest by hand-in time, with the higher id winning when two times are equal.
    Statement st = service.db.prepare(
        "SELECT id FROM exam_attempts WHERE exam_id = ? AND user_id = ? AND submitted_at IS NOT NULL "
        "ORDER BY submitted_at DESC, id DESC LIMIT 1");
    st.bind(x.id, userId);
    if (!st.step())
        return nullptr;
    const int64_t attemptId = st.integer(0);
    st.reset();
    // Summed over the test's questions, not over the answers, so questions left out still count
    // towards the maximum.
    const int64_t maxScore =
        service.db.scalar("SELECT COALESCE(SUM(marks), 0) FROM exam_questions WHERE exam_id = ?", x.id);
    // Questions with no saved answer have a null a.answer after the left join and are not counted,
    // so leaving one out does not hold the result back.
    const int64_t unmarked = service.db.scalar(R"(
        SELECT COUNT(*) FROM exam_questions q LEFT JOIN exam_answers a ON a.question_id = q.id AND a.attempt_id = ?
        WHERE q.exam_id = ? AND a.answer IS NOT NULL AND a.marks_awarded IS NULL)",
                                               attemptId, x.id);
    // Both conditions have to be met before a score is sent. Unmarked answers decide the wording
    // even if the results are not released either. The "waiting" key is how reviewAttempt
    // recognises a result that is held back.
    if (!x.released || unmarked > 0)
        return {{"waiting", unmarked > 0 ? "Your teacher is marking the written answers."
                                         : "Results come out when the school releases them."}};
    const int64_t score = service.db.scalar(
        "SELECT COALESCE(SUM(marks_awarded), 0) FROM exam_answers WHERE attempt_id = ?", attemptId);
    // Rounded to the nearest whole number, halves upwards: 7 of 8 is 87.5 and becomes 88. A test
    // without marks gives 0 instead of dividing by zero.
    const int64_t percent = maxScore > 0 ? int64_t(std::lround(100.0 * double(score) / double(maxScore))) : 0;
    return {{"score", score},
            {"max_score", maxScore},
            {"percent", percent},
            {"answers_available", x.answersVisible},
            {"attempt_id", attemptId}};
}

// Overdue attempts are closed before anything is counted. Otherwise an attempt that ended a minute
// ago would still show as in progress and its result would be missing. Showing a test can
// therefore write to the database.
Json examRecord(Service& service, const Exam& x, int64_t userId) {
    closeOverdueAttempts(service, x.id, userId);
    const std::string now = service.nowText();
    // Counts every attempt, the running one included.
    const int64_t used = service.db.scalar(
        "SELECT COUNT(*) FROM exam_attempts WHERE exam_id = ? AND user_id = ?", x.id, userId);
    const bool running = runningAttempt(service, x.id, userId).has_value();
    Json record = {{"id", x.id},
                   {"title", x.title},
                   {"kind", x.kind},
                   {"class", x.klass},
                   {"subject", x.subject},
                   {"duration_minutes", x.durationMinutes},
                   {"opens_at", x.opensAt ? Json(*x.opensAt) : Json()},
                   {"closes_at", x.closesAt ? Json(*x.closesAt) : Json()},
                   {"window_open", windowOpen(x, now)},
                   {"in_progress", running},
                   {"attempts_used", used},
                   {"max_attempts", x.maxAttempts},
                   {"pass_mark", x.passMark ? Json(*x.passMark) : Json()},
                   {"free_navigation", x.freeNavigation},
                   {"instructions", x.instructions}};
    // The key is left out when the caller has handed nothing in.
    const Json result = resultOf(service, x, userId);
    if (!result.is_null())
        record["result"] = result;
    return record;
}

Reply listExams(Service& service, Call& call) {
    const int64_t userId = call.me().userId;
    schoolOfMember(service, call.part(1), userId);
    // `closes_at IS NULL` sorts as 0 before 1, so tests with a closing time come first, soonest at
    // the top, and those without one follow.
    Statement st =
        service.db.prepare(std::string(kExamColumns) + " ORDER BY x.closes_at IS NULL, x.closes_at, x.id");
    st.bind(userId, call.part(1));
    // Read to the end before any record is built, since examRecord runs its own queries and may
    // hand in attempts.
    std::vector<Exam> exams;
    while (st.step())
        exams.push_back(readExam(st));
    st.reset();
    Json list = Json::array();
    for (const Exam& x : exams)
        list.push_back(examRecord(service, x, userId));
    return list;
}

Reply showExam(Service& service, Call& call) {
    return examRecord(service, loadExam(service, call), call.me().userId);
}

// Starts an attempt or resumes the running one. Resuming keeps the stored end, so loading the page
// again gives no extra time, and it skips the window and attempt limits, which were checked at the
// start.
Reply startExam(Service& service, Call& call) {
    const Exam x = loadExam(service, call);
    const int64_t userId = call.me().userId;
    // Has to come before the lookup: an attempt whose time is over would otherwise be resumed.
    // Once closed it still counts as used.
    closeOverdueAttempts(service, x.id, userId);
    std::optional<Attempt> attempt = runningAttempt(service, x.id, userId);
    if (!attempt) {
        const std::string now = service.nowText();
        if (!windowOpen(x, now))
            throw ApiError(403, "closed", "This test is not open now.");
        const int64_t used = service.db.scalar(
            "SELECT COUNT(*) FROM exam_attempts WHERE exam_id = ? AND user_id = ?", x.id, userId);
        if (used >= x.maxAttempts)
            throw ApiError(403, "no_attempts", "You have used all your attempts at this test.");
        // The full duration is given even if the window closes sooner: a 60-minute test started at
        // 09:50 with a window closing at 10:00 runs until 10:50.
        const std::string endsAt = isoTime(service.clock.now() + std::chrono::minutes(x.durationMinutes));
        service.db.run(
            "INSERT INTO exam_attempts (exam_id, user_id, started_at, ends_at) VALUES (?, ?, ?, ?)", x.id,
            userId, now, endsAt);
        attempt = Attempt{service.db.lastId(), endsAt, std::nullopt};
    }
    // The left join keeps questions not answered yet, and brings back saved answers when the
    // attempt is resumed.
    Statement st = service.db.prepare(R"(
        SELECT q.id, q.type, q.prompt, q.marks, q.options, a.answer FROM exam_questions q
        LEFT JOIN exam_answers a ON a.question_id = q.id AND a.attempt_id = ?
        WHERE q.exam_id = ? ORDER BY q.position, q.id)");
    st.bind(attempt->id, x.id);
    Json questions = Json::array();
    while (st.step()) {
        // Rebuilt with id and label only. The stored options also carry "correct", which must not
        // reach the learner during the test; for the same reason the accepted answers are not
        // selected at all.
        Json options = Json::array();
        for (const Json& o : Json::parse(st.text(4)))
            options.push_back(
                {{"id", o.value("id", int64_t(0))}, {"label", o.value("label", std::string())}});
        Json q = {
            {"id", st.integer(0)}, {"type", st.text(1)}, {"prompt", st.text(2)}, {"marks", st.integer(3)}};
        if (!options.empty())
            q["options"] = std::move(options);
        // A question never answered and an answer taken back both come out as null.
        q["answer"] = st.isNull(5) ? Json() : Json::parse(st.text(5));
        questions.push_back(std::move(q));
    }
    return Json{{"questions", std::move(questions)},
                {"seconds_left", secondsUntil(service, attempt->endsAt)},
                {"free_navigation", x.freeNavigation}};
}

// The attempt an answer or a hand-in is for: the caller's running one. Its time
// over (beyond the grace for answers in transit), the attempt is handed in.
Attempt attemptForAnswer(Service& service, const Exam& x, int64_t userId, int64_t grace) {
    // None is running once the attempt was handed in, whether by the learner or by
    // closeOverdueAttempts in another request.
    const std::optional<Attempt> attempt = runningAttempt(service, x.id, userId);
    if (!attempt)
        throw ApiError(409, "done", "This attempt is over. Your answers were handed in.");
    const auto end = parseIsoTime(attempt->endsAt);
    // With an end of 10:30:00 and a grace of 10, an answer at 10:30:09 is taken and one at
    // 10:30:10 is refused. The attempt is closed before the error is thrown, so the message that
    // the answers were handed in is true.
    if (end && service.clock.now() >= *end + std::chrono::seconds(grace)) {
        closeOverdueAttempts(service, x.id, userId);
        throw ApiError(409, "done", "Time is up. Your answers have been handed in.");
    }
    return *attempt;
}

Reply saveAnswer(Service& service, Call& call) {
    // Shared by all callers and tests for as long as the process runs; atomic because requests may
    // be handled at the same time.
    static std::atomic<int> answersSeen{0};
    const Exam x = loadExam(service, call);
    const int64_t userId = call.me().userId;
    const Attempt attempt = attemptForAnswer(service, x, userId, kGraceSeconds);
    // The counter comes last in the condition, so it moves only for flaky tests on a service that
    // allows faults. Of those answers every third fails, before anything is saved, and the same
    // answer can be sent again.
    if (x.flaky && service.allowsFaults() && ++answersSeen % 3 == 0)
        throw ApiError(503, "busy", "The service is busy. Try again in a moment.");
    if (!call.body.contains("question_id") || !call.body["question_id"].is_number_integer())
        throw ApiError(422, "invalid", "Say which question this answers.");
    const int64_t questionId = call.body["question_id"].get<int64_t>();
    // The question has to belong to this test; an id from another test is treated as unknown.
    Statement question =
        service.db.prepare("SELECT type, options FROM exam_questions WHERE id = ? AND exam_id = ?");
    question.bind(questionId, x.id);
    if (!question.step())
        throw notFound("We could not find that question.");
    const std::string type = question.text(0);
    const Json options = Json::parse(question.text(1));
    question.finish();
    // A request without "answer" is read as null, which takes the saved answer back.
    const Body answer = call.body.contains("answer") ? call.body["answer"] : Body();
    if (!fitsQuestion(type, options, answer))
        throw ApiError(422, "invalid", "That answer does not fit the question.",
                       {{"answer", "That answer does not fit the question."}});
    // One row per attempt and question: a later answer replaces the earlier one. This needs a
    // unique key on that pair. Null is stored as the JSON text `null`, so the row stays.
    service.db.run(R"(
        INSERT INTO exam_answers (attempt_id, question_id, answer, saved_at) VALUES (?, ?, ?, ?)
        ON CONFLICT (attempt_id, question_id) DO UPDATE SET answer = excluded.answer, saved_at = excluded.saved_at)",
                   attempt.id, questionId, answer.dump(), service.nowText());
    return Json{{"seconds_left", secondsUntil(service, attempt.endsAt)}};
}

// Asks for the running attempt directly, without attemptForAnswer, so a hand-in that arrives late
// is accepted and dated back rather than refused.
Reply submitExam(Service& service, Call& call) {
    const Exam x = loadExam(service, call);
    const int64_t userId = call.me().userId;
    const std::optional<Attempt> attempt = runningAttempt(service, x.id, userId);
    if (!attempt)
        throw ApiError(409, "done", "This attempt has already been handed in.");
    // The client's word that its timer ran out. It sets the flag and the wording of the activity
    // entry, but not the recorded time.
    const bool byClock = call.body.value("auto", false) == true;
    // Handed in after its time: it ended when its time was over.
    const std::string now = service.nowText();
    // With an end of 10:30, a hand-in at 10:12 is stored as 10:12 and one at 10:31 as 10:30.
    const std::string at = attempt->endsAt < now ? attempt->endsAt : now;
    service.db.run("UPDATE exam_attempts SET submitted_at = ?, auto_submitted = ? WHERE id = ?", at, byClock,
                   attempt->id);
    markAttempt(service, attempt->id);
    logActivity(service, userId, "exam.handed_in", "exam", x.id,
                byClock ? words::handedInWhenTimeRanOut(x.title) : words::handedIn(x.title),
                call.remoteAddress());
    return Json::object();
}

Reply reviewAttempt(Service& service, Call& call) {
    const Exam x = loadExam(service, call);
    const int64_t attemptId = call.id(3, "We could not find that attempt.");
    // The attempt must be the caller's own, of this test and handed in; anything else gets the
    // same "not found".
    if (service.db.scalar("SELECT COUNT(*) FROM exam_attempts WHERE id = ? AND exam_id = ? AND user_id = ? "
                          "AND submitted_at IS NOT NULL",
                          attemptId, x.id, call.me().userId) == 0)
        throw notFound("We could not find that attempt.");
    const Json result = resultOf(service, x, call.me().userId);
    if (!x.answersVisible || result.is_null() || result.contains("waiting"))
        throw forbidden("The marked answers are not available yet.");
    // Questions the learner left out are listed too, with an empty answer and no mark.
    Statement st = service.db.prepare(R"(
        SELECT q.type, q.prompt, q.marks, q.options, q.accepted, q.explanation, a.answer, a.marks_awarded, a.feedback
        FROM exam_questions q LEFT JOIN exam_answers a ON a.question_id = q.id AND a.attempt_id = ?
        WHERE q.exam_id = ? ORDER BY q.position, q.id)");
    st.bind(attemptId, x.id);
    Json questions = Json::array();
    int64_t score = 0, maxScore = 0;
    while (st.step()) {
        const std::string type = st.text(0);
        const int64_t marks = st.integer(2);
        const Json options = Json::parse(st.text(3));
        const Json answer = st.isNull(6) ? Json() : Json::parse(st.text(6));
        const std::optional<int64_t> awarded = st.optInteger(7);
        maxScore += marks;
        score += awarded.value_or(0);
        const bool choice = type == "single" || type == "multiple" || type == "true_false";
        // Choice answers are always sent as a list: 3 becomes [3], null becomes [], and [2, 5]
        // stays as it is. Written answers are sent unchanged.
        Json yours = answer;
        if (choice && answer.is_number_integer())
            yours = Json::array({answer});
        if (choice && answer.is_null())
            yours = Json::array();
        // "correct" means full marks, so 3 of 4 is false. It is null, like the mark, when no mark
        // was given.
        Json q = {{"prompt", st.text(1)},
                  {"marks", marks},
                  {"marks_awarded", awarded ? Json(*awarded) : Json()},
                  {"correct", awarded ? Json(*awarded == marks) : Json()},
                  {"your_answer", yours},
                  {"feedback", st.text(8)},
                  {"explanation", st.text(5)}};
        // Unlike startExam, this sends the options whole, with their "correct" flags.
        if (choice)
            q["options"] = options;
        else
            q["accepted_answers"] = Json::parse(st.text(4));
        questions.push_back(std::move(q));
    }
    // The same rounding as in resultOf; the two must stay alike or the list and the review would
    // show different percentages.
    const int64_t percent = maxScore > 0 ? int64_t(std::lround(100.0 * double(score) / double(maxScore))) : 0;
    return Json{
        {"score", score}, {"max_score", maxScore}, {"percent", percent}, {"questions", std::move(questions)}};
}

} // namespace

// The placeholders are read by position: 1 is the school, 2 the test, 3 the attempt. These routes
// ask only for a signed-in caller; enrolment is checked by the query in kExamColumns.
void addExamRoutes(Service& service) {
    service.get("/schools/{}/exams", Access::SignedIn, withService(service, listExams));
    service.get("/schools/{}/exams/{}", Access::SignedIn, withService(service, showExam));
    service.post("/schools/{}/exams/{}/start", Access::SignedIn, withService(service, startExam));
    service.post("/schools/{}/exams/{}/answer", Access::SignedIn, withService(service, saveAnswer));
    service.post("/schools/{}/exams/{}/submit", Access::SignedIn, withService(service, submitExam));
    service.get("/schools/{}/exams/{}/attempts/{}/review", Access::SignedIn,
                withService(service, reviewAttempt));
}

} // namespace demo
