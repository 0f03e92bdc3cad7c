// Tests and exams around "now" for the learners' classes: every question type,
// both ways of moving between questions, an exam and tests, one with only a
// minute on its clock, one whose answers are refused now and then (when the
// service runs with --allow-faults), one running, one to come, and results
// waiting, released and released with their marked answers.

#include "database.h"
#include "school_times.h"
#include "seed.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace demo {

namespace {

using Json = nlohmann::ordered_json;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// One question as run() writes it down. Choice questions fill options, short_text fills accepted,
// and an essay leaves both empty. The fields are set by name in run(), and C++ wants such
// initialisers in the order of declaration, so moving a field here breaks the lists below.
struct NewQuestion {
    std::string type;
    std::string prompt;
    int marks = 1;
    std::vector<std::pair<std::string, bool>> options; // label, right
    // Starts as an empty array because a default Json value is null: the column then holds [] and
    // not null for questions without accepted answers.
    Json accepted = Json::array();
    std::string explanation;
};

// One exam with its questions, in the order of the initialisers in run(). The defaults describe a
// plain test: one attempt, free navigation, no pass mark, nothing released. className has to be
// the exact name of a class from the main seed, since the class is looked up by it.
struct NewExam {
    std::string className;
    std::string title;
    std::string kind = "test";
    std::string subject;
    // The time allowed for one attempt, which is separate from the window between opens and closes
    // in which an attempt may start.
    int minutes = 20;
    // About this far from now: a window opens at a period of the class and closes
    // at the class's deadline hour on a school day; one shorter than a day lasts
    // as long as asked.
    std::optional<seconds> opens, closes;
    int maxAttempts = 1;
    std::optional<int> passMark;
    bool freeNavigation = true;
    std::string instructions;
    // These flags are only stored with the exam. The seeder does no marking because of them, so
    // the marks of a released attempt have to be given to answer() by hand.
    bool released = false, answersVisible = false, flaky = false;
    std::vector<NewQuestion> questions;
};

// Writes the exams through one database handle and one fixed "now". exam() comes first and gives
// back the ids that attempt() and answer() need; attempt() must come before answer(), which looks
// up when the attempt started.
class ExamSeeder {
public:
    ExamSeeder(Database& db, TimePoint now)
        : db_(db)
        , now_(now) {}

    void run();

private:
    int64_t classId(const std::string& name) {
        return db_.scalar("SELECT id FROM classes WHERE name = ?", name);
    }
    int64_t userId(const std::string& email) {
        return db_.scalar("SELECT id FROM users WHERE email = ?", email);
    }

    // The periods and the deadline hour depend on the class's year, so each exam asks for the
    // hours of its own class. A class that isn't found passes an empty year on to hoursOfClass.
    ClassHours hoursOf(const std::string& className) {
        Statement st = db_.prepare("SELECT class_year FROM classes WHERE name = ?");
        st.bind(className);
        return hoursOfClass(st.step() ? st.text(0) : std::string());
    }

    // The exam and its questions; gives the question ids, the option ids per
    // question, and the class period in the middle of its window.
    struct Made {
        int64_t id;
        std::vector<int64_t> questions;
        // Runs parallel to questions: options[i][j] is the id of option j of question i, both
        // counted from 0. A question without options still has an empty entry, which keeps the two
        // lists in step.
        std::vector<std::vector<int64_t>> options;
        // Set only when the exam both opens and closes. run() reads it unchecked, so an exam used
        // that way must have both times.
        std::optional<TimePoint> midWindow;
    };
    Made exam(const NewExam& x);
    int64_t attempt(int64_t examId, int64_t userId, TimePoint started, int minutes, bool handedIn);
    // The value takes its shape from the question type: an option id for single, an array of ids
    // for multiple, plain text for short_text and essay. Empty marks mean the answer hasn't been
    // marked yet.
    void answer(int64_t attemptId, int64_t questionId, const Json& value, std::optional<int> marks,
                const std::string& feedback = "") {
        // Two minutes into the attempt, but never later than now, so that an attempt begun a
        // moment ago has no answer from the future. An attempt that didn't come from attempt()
        // makes at() throw.
        const TimePoint saved = std::min(startedAt_.at(attemptId) + std::chrono::minutes(2), now_);
        db_.run(
            "INSERT INTO exam_answers (attempt_id, question_id, answer, saved_at, marks_awarded, feedback) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            attemptId, questionId, value.dump(), isoTime(saved), marks, feedback);
    }

    Database& db_;
    TimePoint now_;
    // Filled by attempt() and read by answer(), which saves asking the database for the start time
    // again.
    std::map<int64_t, TimePoint> startedAt_; // by attempt
};

// Works out the window first, then inserts the exam, then its questions one by one, and collects
// the ids on the way. Must run inside the caller's transaction if a half-written exam is not to be
// left behind.
ExamSeeder::Made ExamSeeder::exam(const NewExam& x) {
    const ClassHours hours = hoursOf(x.className);
    std::optional<TimePoint> opens, closes;
    if (x.opens)
        opens = SchoolTimes::periodAbout(now_, *x.opens, hours);
    // Opening moves to a period of the class, so a short window has to be measured from the moved
    // time to keep its length. With opens at 3 days and closes at 3 days and 4 hours, the
    // difference is 4 hours and the exam closes 4 hours after the period. From -1 day to 5 days is
    // longer than a day, so the close goes to the deadline hour instead.
    if (x.closes)
        closes = opens && x.opens && *x.closes - *x.opens < days(1)
                     ? *opens + (*x.closes - *x.opens)
                     : SchoolTimes::deadline(now_, *x.closes, SchoolTimes::deadlineTime(hours));
    auto text = [](const std::optional<TimePoint>& t) {
        return t ? std::optional<std::string>(isoTime(*t)) : std::nullopt;
    };
    db_.run("INSERT INTO exams (class_id, title, kind, subject, duration_minutes, opens_at, closes_at, "
            "max_attempts, "
            "pass_mark, free_navigation, instructions, released, answers_visible, flaky) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            classId(x.className), x.title, x.kind, x.subject, x.minutes, text(opens), text(closes),
            x.maxAttempts, x.passMark, x.freeNavigation, x.instructions, x.released, x.answersVisible,
            x.flaky);
    // The exam's id has to be taken now: the question inserts below change what lastId() gives.
    Made made{db_.lastId(), {}, {}, std::nullopt};
    // A believable moment for a past attempt. For a window from about 12 to about 7 days ago the
    // middle is some nine and a half days back, and previousPeriod turns that into a lesson time.
    if (opens && closes)
        made.midWindow = SchoolTimes::previousPeriod(*opens + (*closes - *opens) / 2, hours);
    int position = 0;
    for (const NewQuestion& q : x.questions) {
        // Positions count from 1. The row goes in without its options, because their ids are built
        // from the question's id, which exists only after this insert.
        db_.run("INSERT INTO exam_questions (exam_id, position, type, prompt, marks, accepted, explanation) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                made.id, ++position, q.type, q.prompt, q.marks, q.accepted.dump(), q.explanation);
        const int64_t questionId = db_.lastId();
        // Option ids are unique across the service: the question's id and the option's place.
        Json options = Json::array();
        std::vector<int64_t> ids;
        int n = 0;
        for (const auto& [label, right] : q.options) {
            // Question 12 gets options 121, 122, 123 and so on. This stays unique for up to ten
            // options; an eleventh would be 131, the first option of question 13.
            const int64_t id = questionId * 10 + (++n);
            ids.push_back(id);
            options.push_back({{"id", id}, {"label", label}, {"correct", right}});
        }
        // Questions without options are updated too and hold an empty array.
        db_.run("UPDATE exam_questions SET options = ? WHERE id = ?", options.dump(), questionId);
        made.questions.push_back(questionId);
        made.options.push_back(std::move(ids));
    }
    return made;
}

// The length is given by the caller and not read from the exam, so it should equal the exam's own
// minutes. A handed-in attempt of 30 minutes is submitted after 28; answers are saved at 2
// minutes, which comes before the hand-in for anything longer than four minutes.
int64_t ExamSeeder::attempt(int64_t examId, int64_t userId, TimePoint started, int minutes, bool handedIn) {
    // The chrono type is written in full because the parameter called minutes hides the short
    // name.
    const TimePoint ends = started + std::chrono::minutes(minutes);
    db_.run("INSERT INTO exam_attempts (exam_id, user_id, started_at, ends_at, submitted_at) VALUES (?, ?, "
            "?, ?, ?)",
            examId, userId, isoTime(started), isoTime(ends),
            handedIn ? std::optional<std::string>(isoTime(ends - std::chrono::minutes(2))) : std::nullopt);
    // Nothing is inserted between the two calls of lastId(), so both give this attempt.
    startedAt_[db_.lastId()] = started;
    return db_.lastId();
}

// One question of each type the seed uses, worth 9 marks together: 5 for the first four and 4 for
// the essay. The short answer lists two spellings, so "0.2" and ".2" are both accepted.
const std::vector<NewQuestion> kEveryType = {
    {.type = "single",
     .prompt = "Which fraction is the same as 0.75?",
     .options = {{"1/4", false}, {"3/4", true}, {"2/3", false}, {"7/5", false}},
     .explanation = "0.75 is 75 hundredths, which simplifies to 3/4."},
    {.type = "multiple",
     .prompt = "Which of these are equal to one half?",
     .marks = 2,
     .options = {{"2/4", true}, {"0.5", true}, {"5/8", false}, {"50%", true}}},
    {.type = "true_false",
     .prompt = "0.3 is larger than 0.25.",
     .options = {{"True", true}, {"False", false}}},
    {.type = "short_text", .prompt = "Write 1/5 as a decimal.", .accepted = Json::array({"0.2", ".2"})},
    {.type = "essay",
     .prompt = "Explain, in a few sentences, how you would compare 3/8 and 0.4.",
     .marks = 4},
};

// Each block adds one exam for one situation on the learner's side. The result of exam() is kept
// only where an attempt follows; the others have no attempts from here and can be started fresh.
void ExamSeeder::run() {
    const int64_t ada = userId("ada@orlavi.test");

    // Open now, free navigation, every question type; essays wait for the teacher.
    exam({.className = "JSS 2 Gold",
          .title = "Fractions and decimals check",
          .subject = "Mathematics",
          .minutes = 20,
          .opens = -days(1),
          .closes = days(5),
          .maxAttempts = 2,
          .passMark = 50,
          .instructions =
              "Answer every question. You can go back and change your answers until you hand in.\n"
              "Use a pencil and paper for working out.",
          .questions = kEveryType});

    // An exam, one question at a time, marked at once and released with its answers.
    exam({.className = "JSS 2 Gold",
          .title = "Basic Science mid-term",
          .kind = "exam",
          .subject = "Basic Science",
          .minutes = 40,
          .opens = -hours(2),
          .closes = days(2),
          .passMark = 40,
          .freeNavigation = false,
          .instructions = "One question at a time: you cannot go back to a question once you move on.",
          .released = true,
          .answersVisible = true,
          .questions = {{.type = "single",
                         .prompt = "Which state of matter has a fixed shape?",
                         .options = {{"Solid", true}, {"Liquid", false}, {"Gas", false}}},
                        {.type = "true_false",
                         .prompt = "Water boils at 100 °C at sea level.",
                         .options = {{"True", true}, {"False", false}}},
                        {.type = "multiple",
                         .prompt = "Which of these are gases at room temperature?",
                         .marks = 2,
                         .options = {{"Oxygen", true}, {"Iron", false}, {"Carbon dioxide", true}}},
                        {.type = "short_text",
                         .prompt = "What do we call water in its solid state?",
                         .accepted = Json::array({"ice"})}}});

    // Only a minute on the clock: the countdown is red from the start.
    exam({.className = "JSS 2 Gold",
          .title = "Quick-fire times tables",
          .subject = "Mathematics",
          .minutes = 1,
          .opens = -hours(1),
          .closes = days(3),
          .maxAttempts = 5,
          .questions = {
              {.type = "single",
               .prompt = "7 × 8 = ?",
               .options = {{"54", false}, {"56", true}, {"64", false}}},
              {.type = "short_text", .prompt = "9 × 6 = ?", .accepted = Json::array({"54"})},
              {.type = "single", .prompt = "12 × 12 = ?", .options = {{"124", false}, {"144", true}}}}});

    // Answers refused now and then (with --allow-faults): "Not saved" and sending
    // again. Marked at once and released, so the stored answers can be read back.
    exam({.className = "JSS 2 Gold",
          .title = "Spelling practice",
          .subject = "English",
          .minutes = 15,
          .opens = -days(2),
          .closes = days(4),
          .maxAttempts = 5,
          .released = true,
          .answersVisible = true,
          .flaky = true,
          .questions = {{.type = "short_text",
                         .prompt = "Spell the word for a building where books are kept.",
                         .accepted = Json::array({"library"})},
                        {.type = "single",
                         .prompt = "Which is spelt correctly?",
                         .options = {{"Recieve", false}, {"Receive", true}, {"Receeve", false}}},
                        {.type = "short_text",
                         .prompt = "Spell the plural of \"child\".",
                         .accepted = Json::array({"children"})}}});

    // Running: two answers stored, to carry on.
    const Made algebra = exam(
        {.className = "JSS 2 Gold",
         .title = "Algebra practice",
         .subject = "Mathematics",
         .minutes = 30,
         .opens = -days(1),
         .closes = days(6),
         .maxAttempts = 2,
         .freeNavigation = false,
         .questions = {{.type = "single",
                        .prompt = "If x + 3 = 7, what is x?",
                        .options = {{"3", false}, {"4", true}, {"10", false}}},
                       {.type = "short_text", .prompt = "Simplify 2x + 3x.", .accepted = Json::array({"5x"})},
                       {.type = "true_false",
                        .prompt = "3(x + 2) = 3x + 6",
                        .options = {{"True", true}, {"False", false}}}}});
    // Started a few minutes ago, whatever the hour: it is running now.
    const int64_t running = attempt(algebra.id, ada, now_ - minutes(4), 30, false);
    // The stored answer is the id of the second option, "4", and not its label. Both answers stay
    // without marks because the attempt isn't handed in; the third question is left open.
    answer(running, algebra.questions[0], algebra.options[0][1], std::nullopt);
    answer(running, algebra.questions[1], "5x", std::nullopt);

    // Closed, marked and released with the marked answers.
    const Made english =
        exam({.className = "JSS 2 Gold",
              .title = "English comprehension",
              .subject = "English",
              .minutes = 30,
              .opens = -days(12),
              .closes = -days(7),
              .passMark = 50,
              .released = true,
              .answersVisible = true,
              .questions = {
                  {.type = "single",
                   .prompt = "What is the main idea of the passage?",
                   .options = {{"Saving water at home", true},
                               {"Building a dam", false},
                               {"Rainy seasons", false}},
                   .explanation = "Every paragraph gives a way to use less water at home."},
                  {.type = "multiple",
                   .prompt = "Which words in the passage are verbs?",
                   .marks = 2,
                   .options = {{"collect", true}, {"bucket", false}, {"reuse", true}, {"quickly", false}}},
                  {.type = "short_text",
                   .prompt = "Give one word that means \"to save\".",
                   .accepted = Json::array({"conserve", "keep"})},
                  {.type = "essay", .prompt = "Summarise the passage in your own words.", .marks = 3}}});
    // The start lies inside the closed window, so the attempt looks like one made while the exam
    // was open.
    const int64_t done = attempt(english.id, ada, *english.midWindow, 30, true);
    answer(done, english.questions[0], english.options[0][0], 1);
    // Picks "collect" and "bucket" where "collect" and "reuse" are right, so one choice is wrong
    // and one is missing: 0 of 2 marks, with feedback to show beside it.
    answer(done, english.questions[1], Json::array({english.options[1][0], english.options[1][1]}), 0,
           "\"reuse\" is a verb too.");
    answer(done, english.questions[2], "conserve", 1);
    // The essay gets 2 of 3, which brings the whole attempt to 4 of 7 marks.
    answer(done, english.questions[3],
           "The passage tells us how to save water at home by collecting rain water.", 2,
           "Good summary. Mention reusing water as well.");

    // Closed, handed in, the result not released yet.
    const Made civic =
        exam({.className = "JSS 2 Gold",
              .title = "Civic Education quiz",
              .subject = "Civic Education",
              .minutes = 15,
              .opens = -days(6),
              .closes = -days(3),
              .questions = {
                  {.type = "essay", .prompt = "Name two rights of a citizen and explain one.", .marks = 5}}});
    // The essay has no marks and the exam keeps released at false, so this attempt shows the state
    // between handing in and getting a result.
    const int64_t civicAttempt = attempt(civic.id, ada, *civic.midWindow, 15, true);
    answer(civicAttempt, civic.questions[0], "The right to vote and the right to education.", std::nullopt);

    // To come.
    exam({.className = "JSS 2 Gold",
          .title = "Mathematics end-of-term exam",
          .kind = "exam",
          .subject = "Mathematics",
          .minutes = 90,
          .opens = days(3),
          .closes = days(3) + hours(4),
          .passMark = 45,
          .freeNavigation = false,
          .questions = {{.type = "single", .prompt = "2 + 2 = ?", .options = {{"4", true}, {"5", false}}}}});

    // Another class, so period and deadline come from that class's hours. The window spans 30
    // hours, more than a day, and therefore closes at a deadline hour and not exactly 30 hours
    // after it opens.
    exam({.className = "Further Maths Evening",
          .title = "Matrices test",
          .subject = "Further Mathematics",
          .minutes = 25,
          .opens = -hours(6),
          .closes = days(1),
          .maxAttempts = 2,
          .questions = {{.type = "true_false",
                         .prompt = "Matrix multiplication is commutative.",
                         .options = {{"True", false}, {"False", true}}},
                        {.type = "short_text",
                         .prompt = "What is the determinant of [[2, 0], [0, 3]]?",
                         .accepted = Json::array({"6"})}}});

    // A third class with a single question, which gives its learners something open to take.
    exam({.className = "SS 1 Science",
          .title = "Physics: motion quiz",
          .subject = "Physics",
          .minutes = 20,
          .opens = -hours(3),
          .closes = days(2),
          .questions = {{.type = "single",
                         .prompt = "What is the unit of speed?",
                         .options = {{"m/s", true}, {"kg", false}, {"N", false}}}}});
}

} // namespace

// Everything is written in one transaction, and commit() is reached only when run() has finished
// without an exception. Needs the classes and the learner of the main seed, because the exams
// refer to them by id.
void seedExams(Database& db, TimePoint now) {
    Transaction transaction(db);
    ExamSeeder(db, now).run();
    transaction.commit();
}

} // namespace demo
