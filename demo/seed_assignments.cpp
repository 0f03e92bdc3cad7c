// Work to show every state of the assignment pages: each kind of hand-in (text,
// files, both), marked with the mark released and not yet released, late,
// changed more than once, closed by the teacher, past its deadline with and
// without late work, and teacher's files (one with a name no computer accepts
// as it is).

#include "seed_assignments.h"

#include "school_times.h"

#include <map>
#include <string>

namespace demo {

namespace {

// Adds the demo's extra assignments, hand-ins and files through one database handle. Work made by
// work() comes back as a Made, which teacherFile(), handIn() and handedInFile() need to attach
// their rows to it; handIn() in turn gives the time that the learner's files are stamped with.
class WorkSeeder {
public:
    // Cutting the time down to the whole minute once, here, keeps stray seconds out of the times
    // counted from it and gives them one common starting point.
    WorkSeeder(Database& db, TimePoint now)
        : db_(db)
        , now_(std::chrono::floor<std::chrono::minutes>(now)) {}

    void run();

private:
    // The name has to match the class row exactly, because the id found here goes straight into
    // the new assignments.
    int64_t classId(const std::string& name) {
        return db_.scalar("SELECT id FROM classes WHERE name = ?", name);
    }
    // The class year decides the school hours, and through them both the deadline hour and the
    // lesson in which work is set. If no class has this id, the hours are looked up for an empty
    // year.
    ClassHours hoursOf(int64_t classId) {
        Statement st = db_.prepare("SELECT class_year FROM classes WHERE id = ?");
        st.bind(classId);
        return hoursOfClass(st.step() ? st.text(0) : std::string());
    }
    int64_t userId(const std::string& email) {
        return db_.scalar("SELECT id FROM users WHERE email = ?", email);
    }

    // Callers fill this with designated initializers, which C++ accepts only in the order of
    // declaration, so moving a field breaks the calls in run(). A field left out keeps the default
    // given here.
    struct Work {
        std::string title;
        std::string subject;
        std::optional<std::chrono::seconds> dueIn; // about; on a school day at the class's deadline hour
        // Empty and 0 are different values: empty means the work has no maximum at all, while 0 is
        // a maximum of nothing, as the class discussion notes use.
        std::optional<int64_t> maxScore = 100;
        std::string type = "both";
        bool allowLate = false;
        bool closed = false;
        std::string instructions;
    };
    // What later steps need to know about work already in the database: its id for their rows, its
    // deadline to tell whether a hand-in is late, and the time it was set to date the teacher's
    // files.
    struct Made {
        int64_t id;
        std::optional<TimePoint> due;
        TimePoint set;
    };
    // Works out the deadline first, since the time of setting is counted back from it, then stores
    // the row and returns the computed times so that nobody has to read them back.
    Made work(int64_t classId, const Work& w);
    void teacherFile(const Made& work, const std::string& name, const std::string& bytes);

    // Handed in `ago` before now, or `fromDue` before (negative) or after the deadline;
    // late when after the deadline.
    struct HandIn {
        // Give one of the two. If both are given fromDue wins, and if neither is, the work counts
        // as handed in now. fromDue may be used only for work that has a deadline.
        std::optional<std::chrono::seconds> ago, fromDue;
        std::string body;
        int64_t revision = 1;
        bool marked = false;
        // Has a meaning only next to a mark: true is the default, so a mark that the teacher still
        // holds back has to say false.
        bool released = true;
        std::optional<int64_t> score;
        std::string feedback;
    };
    // When the work was handed in.
    TimePoint handIn(const Made& work, int64_t learnerId, const HandIn& h);
    void handedInFile(const Made& work, int64_t learnerId, TimePoint handedIn, const std::string& name,
                      const std::string& bytes);

    Database& db_;
    TimePoint now_;
};

// Set in a lesson at least six days ago and five days before the deadline.
WorkSeeder::Made WorkSeeder::work(int64_t classId, const Work& w) {
    using namespace std::chrono;
    const ClassHours hours = hoursOf(classId);
    std::optional<TimePoint> due;
    if (w.dueIn)
        due = SchoolTimes::deadline(now_, *w.dueIn, SchoolTimes::deadlineTime(hours));
    // The earlier of the two limits wins. Work due in 3 days gives 2 days ago and 6 days ago, so
    // the search for a lesson starts 6 days back; work due 4 days ago gives 9 and 6, so it starts
    // 9 days back. Work without a deadline also starts at 6.
    const TimePoint set =
        SchoolTimes::previousPeriod(std::min(due.value_or(now_) - days(5), now_ - days(6)), hours);
    // Stays empty for work without a deadline, so that the row gets no due time instead of a
    // made-up one.
    std::optional<std::string> dueText;
    if (due)
        dueText = isoTime(*due);
    db_.run(R"(INSERT INTO assignments (class_id, title, instructions, due_at, max_score, set_at, subject,
                                        allow_late, submission_type, closed)
               VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
            classId, w.title, w.instructions, dueText, w.maxScore, isoTime(set), w.subject, w.allowLate,
            w.type, w.closed);
    // The id has to be read before another insert, such as a file's, replaces it as the last one.
    return {db_.lastId(), due, set};
}

// A file without a user is the teacher's own; handedInFile() fills in the learner instead, and
// that column is what tells the two apart in the shared table. The file is dated to the moment the
// work was set.
void WorkSeeder::teacherFile(const Made& work, const std::string& name, const std::string& bytes) {
    db_.run("INSERT INTO work_files (assignment_id, user_id, name, size, bytes, added_at) VALUES (?, NULL, "
            "?, ?, ?, ?)",
            work.id, name, int64_t(bytes.size()), Blob{bytes}, isoTime(work.set));
}

TimePoint WorkSeeder::handIn(const Made& work, int64_t learnerId, const HandIn& h) {
    const TimePoint at = h.fromDue ? *work.due + *h.fromDue : now_ - h.ago.value_or(std::chrono::seconds(0));
    // Work handed in exactly at the deadline is on time, and work without a deadline is never
    // late. The spelling corrections, handed in 3 hours after theirs, are stored as late; the
    // timeline, a day before its own, is not.
    const bool late = work.due && at > *work.due;
    db_.run(
        R"(INSERT INTO submissions (assignment_id, user_id, body, handed_in_at, late, score, revision, marked,
                                        released, feedback)
               VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
        work.id, learnerId, h.body, isoTime(at), late, h.score, h.revision, h.marked, h.released, h.feedback);
    // Returned so that files sent with the work can carry exactly the same time as the hand-in.
    return at;
}

void WorkSeeder::handedInFile(const Made& work, int64_t learnerId, TimePoint handedIn,
                              const std::string& name, const std::string& bytes) {
    db_.run("INSERT INTO work_files (assignment_id, user_id, name, size, bytes, added_at) VALUES (?, ?, ?, "
            "?, ?, ?)",
            work.id, learnerId, name, int64_t(bytes.size()), Blob{bytes}, isoTime(handedIn));
}

// A plain-text stand-in for a document of `size` bytes.
std::string document(const std::string& title, size_t size) {
    std::string text = title + "\n\n";
    const std::string line = "Read each question carefully and show your working in full.\n";
    // Adds whole lines only while they fit. For the week 3 notes the title and blank line take 18
    // bytes, and 33 lines of 60 bytes bring that to 1998 of 2048.
    while (text.size() + line.size() <= size)
        text += line;
    // Fills what is left with newlines, 50 of them in that example, so the size is exact. A title
    // longer than the size is cut off here.
    text.resize(size, '\n');
    return text;
}

// First completes the rows the timetable made, then adds new work. The order matters: the update
// of the marks touches every submission with a score, so if it ran after the hand-ins below it
// would replace the feedback on the timeline and give the spelling corrections feedback they are
// meant to lack.
void WorkSeeder::run() {
    using namespace std::chrono;
    const int64_t gold = classId("JSS 2 Gold"), maths = classId("Further Maths Evening");
    const int64_t ada = userId("ada@orlavi.test");

    // The work set by the timetable: subjects, kinds, and the marks' feedback.
    const std::map<std::string, std::string> subjects = {
        {"Fractions worksheet", "Mathematics"},
        {"Essay: My community", "English Language"},
        {"Science project: plant growth", "Basic Science"},
        {"Reading log", "English Language"},
        {"Algebra practice set 3", "Mathematics"},
        {"Poem recital video", "English Language"},
        {"Quadratic equations problem set", "Further Mathematics"},
        {"Matrices exercise", "Further Mathematics"},
        {"Induction proofs", "Further Mathematics"},
        {"Spelling list week 6", "English"},
        {"Times tables sheet", "Mathematics"},
        {"Mental maths quiz", "Mathematics"},
        {"Handwriting practice", "English"},
        {"Nature walk drawing", "Creative Arts"},
        {"Lab report: density", "Physics"},
        {"Periodic table flash cards", "Chemistry"},
        {"Motion graphs", "Physics"},
        {"Cell diagram", "Biology"}};
    // Rows are matched by title alone, so work with the same title in several classes gets the
    // same subject, and a title that no row has changes nothing.
    for (const auto& [title, subject] : subjects)
        db_.run("UPDATE assignments SET subject = ? WHERE title = ?", subject, title);
    db_.run("UPDATE assignments SET max_score = NULL WHERE title = 'Reading log'");
    // Work named neither here nor in the next update keeps the submission type it already has.
    db_.run("UPDATE assignments SET submission_type = 'file' WHERE title IN ('Poem recital video', 'Cell "
            "diagram')");
    db_.run("UPDATE assignments SET submission_type = 'text' WHERE title IN ('Essay: My community', "
            "'Induction proofs')");
    db_.run("UPDATE assignments SET allow_late = 1 WHERE title IN ('Essay: My community', 'Lab report: "
            "density')");
    // The timetable's marks are released, with a word from the teacher.
    db_.run(
        "UPDATE submissions SET marked = 1, feedback = 'Good work. Check your signs in the last questions.' "
        "WHERE score IS NOT NULL");

    // Ada at Greenfield Academy: one of each kind still to hand in.
    work(gold, {.title = "Book review: Things Fall Apart",
                .subject = "English Language",
                .dueIn = days(3),
                .maxScore = 20,
                .type = "text",
                .allowLate = true,
                .instructions = "Write 300 to 500 words about the first part of the novel.\n\n"
                                "Say what you think of Okonkwo, and give two examples from the book."});

    const Made maps = work(gold, {.title = "Map skills: Lagos",
                                  .subject = "Social Studies",
                                  .dueIn = days(2),
                                  .maxScore = 30,
                                  .type = "file",
                                  .instructions = "Label the map and hand in a photo or a scan of it."});
    teacherFile(maps, "lagos-map.pdf", document("%PDF-1.4 Lagos map (demo)", 148 * 1024));
    // A name that no file system takes as it is: the app cleans it before saving.
    teacherFile(maps, "Week 3 <draft>: \"notes\" / answers?*|\\.txt", document("Notes for week 3", 2048));

    const Made fair = work(gold, {.title = "Science fair plan",
                                  .subject = "Basic Science",
                                  .dueIn = days(5),
                                  .maxScore = 40,
                                  .instructions = "Describe your experiment and attach your drawings."});
    teacherFile(fair, "science-fair-guide.pdf", document("%PDF-1.4 Science fair guide", 64 * 1024));
    // Handed in 20 hours ago on work set at least six days ago, so the hand-in falls after the
    // setting and well before the deadline. Revision 2 shows an answer that was changed once.
    const TimePoint fairIn = handIn(
        fair, ada,
        {.ago = hours(20), .body = "I will test how light changes the growth of beans.", .revision = 2});
    handedInFile(fair, ada, fairIn, "bean-drawing.png", document("PNG stand-in: bean drawing", 90 * 1024));
    handedInFile(fair, ada, fairIn, "materials-list.txt", "Beans, cups, soil, a ruler, a lamp.\n");

    work(gold, {.title = "Comprehension passage",
                .subject = "English Language",
                .dueIn = -days(1),
                .maxScore = 10,
                .type = "text",
                .allowLate = true,
                .instructions = "Answer questions 1 to 8 in full sentences."});

    work(gold, {.title = "Class discussion notes",
                .subject = "Civic Education",
                .dueIn = days(6),
                .maxScore = 0,
                .instructions = "Notes from the class discussion; they are not marked."});

    // Marked: the mark released with feedback, and marked but not yet released.
    const Made timeline = work(gold, {.title = "History timeline",
                                      .subject = "History",
                                      .dueIn = -days(4),
                                      .maxScore = 50,
                                      .instructions = "Put the ten events in order and explain each."});
    // The deadline was about 4 days ago, so this lands about 5 days ago. The work was set at least
    // five days before its deadline, which leaves the hand-in safely after it.
    const TimePoint timelineIn =
        handIn(timeline, ada,
               {.fromDue = -days(1),
                .body = "1960: Independence. 1963: Republic. ...",
                .revision = 3,
                .marked = true,
                .score = 44,
                .feedback = "A clear timeline. Explain the causes a little more next time."});
    handedInFile(timeline, ada, timelineIn, "timeline.pdf", document("%PDF-1.4 timeline", 30 * 1024));

    const Made spelling = work(gold, {.title = "Spelling test corrections",
                                      .subject = "English Language",
                                      .dueIn = -days(2),
                                      .maxScore = 20,
                                      .type = "text"});
    handIn(spelling, ada,
           {.fromDue = hours(3), // late
            .body = "necessary, separate, definitely",
            .marked = true,
            .released = false,
            .score = 17});

    // Closed by the teacher before anything was handed in.
    work(gold, {.title = "Art portfolio",
                .subject = "Creative Arts",
                .dueIn = days(8),
                .type = "file",
                .closed = true,
                .instructions = "Collect your three best drawings of the term."});

    // Ada at Riverside College: work handed in late and still open to change.
    const Made vectors = work(maths, {.title = "Vectors exercise",
                                      .subject = "Further Mathematics",
                                      .dueIn = -days(1),
                                      .maxScore = 20,
                                      .allowLate = true,
                                      .instructions = "Questions 1 to 12 on page 88."});
    // Late: the deadline was a day or more ago.
    const TimePoint vectorsIn =
        handIn(vectors, ada, {.ago = hours(5), .body = "Answers in the attached file."});
    // Takes the time from the hand-in, so the file and the late answer that mentions it agree.
    handedInFile(vectors, ada, vectorsIn, "vectors.pdf", document("%PDF-1.4 vectors", 20 * 1024));
}

} // namespace

void seedAssignments(Database& db, TimePoint now) {
    // Opens no transaction of its own, so these rows are kept or dropped together with the rest of
    // the caller's work.
    WorkSeeder(db, now).run();
}

} // namespace demo
