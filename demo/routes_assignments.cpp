// A learner's work in one school: the list, one assignment with its files and the
// learner's hand-in, handing in (a multipart form with text and files), and the
// files' bytes.

#include "activity_words.h"
#include "alerts.h"
#include "records.h"
#include "secrets.h"
#include "service.h"
#include "sign_ins.h"
#include "text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace demo {

namespace {

// Compared with the files the work ends up with, kept ones plus new ones, so a learner who already
// has 10 can swap one by removing it in the same request. The number is also written out in the
// error message, so change the two together.
constexpr size_t kMaxFilesPerHandIn = 10;
// Compared with what characters() counts, not with the length in bytes. The error message in
// handIn spells the number out as well.
constexpr size_t kMaxBodyLength = 20000;

// One row of kAssignmentColumns plus the slug, which comes from the request path and is kept for
// building links. No dueAt means there is no deadline, and no maxScore means a score is shown
// without a total.
struct Assignment {
    int64_t id = 0;
    std::string slug;
    std::string title, className, subject, instructions, submissionType, setAt;
    std::optional<std::string> dueAt;
    std::optional<int64_t> maxScore;
    bool allowLate = false;
    bool closed = false;
};

// The learner's current hand-in for one assignment; handing in again overwrites it and raises
// revision. marked and released do different jobs: marked alone already locks the work, but the
// score and feedback stay hidden until released is set too.
struct Submission {
    std::string body, handedInAt, feedback;
    bool late = false, marked = false, released = false;
    std::optional<int64_t> score;
    int64_t revision = 1;
};

int64_t schoolOf(Service& service, const Call& call) {
    return schoolOfMember(service, call.part(1), call.me().userId);
}

// The order here is a contract with readAssignment, which reads by position. A query using it must
// name assignments "a" and classes "c".
const char* const kAssignmentColumns = R"(
    a.id, a.title, c.name, a.subject, a.instructions, a.due_at, a.max_score, a.allow_late,
    a.submission_type, a.closed, a.set_at)";

// Positions 0 to 10 follow kAssignmentColumns, so a column added in the middle there shifts the
// numbers here.
Assignment readAssignment(const Statement& st, const std::string& slug) {
    Assignment a;
    a.id = st.integer(0);
    a.slug = slug;
    a.title = st.text(1);
    a.className = st.text(2);
    a.subject = st.text(3);
    a.instructions = st.text(4);
    a.dueAt = st.optText(5);
    a.maxScore = st.optInteger(6);
    a.allowLate = st.integer(7) != 0;
    a.submissionType = st.text(8);
    a.closed = st.integer(9) != 0;
    a.setAt = st.text(10);
    return a;
}

// The work set for the classes the caller is in at this school, soonest deadline first.
std::vector<Assignment> assignmentsOf(Service& service, int64_t learnerId, int64_t schoolId,
                                      const std::string& slug) {
    // The enrolment join limits the list to the learner's own classes, and institution_id to this
    // school. "due_at IS NULL" is 0 for dated work and 1 for undated, which puts work without a
    // deadline last; the id settles equal deadlines.
    Statement st = service.db.prepare(std::string("SELECT") + kAssignmentColumns + R"(
        FROM assignments a JOIN classes c ON c.id = a.class_id
        JOIN enrolments e ON e.class_id = c.id AND e.user_id = ?1
        WHERE c.institution_id = ?2
        ORDER BY a.due_at IS NULL, a.due_at, a.id)");
    st.bind(learnerId, schoolId);
    std::vector<Assignment> list;
    while (st.step())
        list.push_back(readAssignment(st, slug));
    return list;
}

// The access check for showing, handing in and downloading: the assignment must be in this school
// and in a class the caller is enrolled in. Work that does not exist and work of another class
// give the same answer, so ids reveal nothing.
Assignment loadAssignment(Service& service, const Call& call) {
    const int64_t schoolId = schoolOf(service, call);
    const int64_t id = call.id(2, "We could not find that assignment.");
    Statement st = service.db.prepare(std::string("SELECT") + kAssignmentColumns + R"(
        FROM assignments a JOIN classes c ON c.id = a.class_id
        JOIN enrolments e ON e.class_id = c.id AND e.user_id = ?1
        WHERE c.institution_id = ?2 AND a.id = ?3)");
    st.bind(call.me().userId, schoolId, id);
    if (!st.step())
        throw notFound("We could not find that assignment.");
    return readAssignment(st, call.part(1));
}

// An empty result means nothing has been handed in. One row is read, which fits handIn updating
// the existing row instead of adding a second.
std::optional<Submission> submissionOf(Service& service, int64_t assignmentId, int64_t learnerId) {
    Statement st = service.db.prepare(R"(
        SELECT body, handed_in_at, late, score, revision, marked, released, feedback
        FROM submissions WHERE assignment_id = ? AND user_id = ?)");
    st.bind(assignmentId, learnerId);
    if (!st.step())
        return std::nullopt;
    Submission s;
    s.body = st.text(0);
    s.handedInAt = st.text(1);
    s.late = st.integer(2) != 0;
    s.score = st.optInteger(3);
    s.revision = st.integer(4);
    s.marked = st.integer(5) != 0;
    s.released = st.integer(6) != 0;
    s.feedback = st.text(7);
    return s;
}

// The deadline moment itself counts as past. This compares text, so both sides must be written in
// one format whose alphabetical order is also time order. Without a deadline the work is never
// past due.
bool pastDue(Service& service, const Assignment& a) {
    return a.dueAt && *a.dueAt <= service.nowText();
}

// Handing in is possible: not closed, and before the deadline unless late work is accepted.
bool isOpen(Service& service, const Assignment& a) {
    // Closing wins over everything else: a closed assignment stays shut before its deadline and
    // also when late work is allowed.
    return !a.closed && (!pastDue(service, a) || a.allowLate);
}

// Reads the score without checking it, so callers must test scoreShown first. A score of 17 gives
// "17/20" when the maximum is 20, and "17" when there is none.
std::string scoreText(const Assignment& a, const Submission& s) {
    const std::string score = std::to_string(*s.score);
    return a.maxScore ? score + "/" + std::to_string(*a.maxScore) : score;
}

// A mark that has not been released must not reach the learner, so whatever sends out a score asks
// here first.
bool scoreShown(const Submission& s) {
    return s.marked && s.released && s.score.has_value();
}

// Must match the files route in addAssignmentRoutes: slug, assignment id and file id, in that
// order.
std::string filePath(const Assignment& a, int64_t fileId) {
    return "/api/v1/schools/" + a.slug + "/assignments/" + std::to_string(a.id) + "/files/" +
           std::to_string(fileId);
}

Json filesOf(Service& service, const Assignment& a, std::optional<int64_t> learnerId) {
    Statement st = service.db.prepare(R"(
        SELECT id, name, size FROM work_files
        WHERE assignment_id = ?1 AND user_id IS ?2 ORDER BY id)");
    // Without a learnerId this binds NULL, and "IS" then matches the rows that have no user, which
    // are the assignment's own files. With "=" a NULL would match nothing. With a learnerId it
    // gives that learner's files.
    st.bind(a.id, learnerId);
    Json files = Json::array();
    while (st.step())
        files.push_back({{"id", st.integer(0)},
                         {"name", st.text(1)},
                         {"size", st.integer(2)},
                         {"url", filePath(a, st.integer(0))}});
    return files;
}

Json listItem(Service& service, const Assignment& a, const std::optional<Submission>& s) {
    std::string state, label;
    // The order of these cases decides the state. A shown score comes before lateness, so late
    // work with a released mark is "graded"; while the mark is held back the item still reads
    // "late" or "submitted".
    if (s && scoreShown(*s)) {
        state = "graded";
        label = "Marked";
    } else if (s && s->late) {
        state = "late";
        label = "Handed in late";
    } else if (s) {
        state = "submitted";
        label = "Handed in";
    } else if (!pastDue(service, a) && !a.closed) {
        state = "due";
        label = "Due";
    } else {
        state = "missing";
        // One state, three labels. Past the deadline with late work allowed it is "Overdue",
        // closed by the teacher it is "Closed", and past the deadline with no late work it is
        // "Missing". Work closed before its deadline therefore has the state "missing" and the
        // label "Closed".
        label = isOpen(service, a) ? "Overdue" : (a.closed ? "Closed" : "Missing");
    }
    Json item = {{"id", a.id},           {"title", a.title}, {"class", a.className},
                 {"subject", a.subject}, {"state", state},   {"state_label", label}};
    item["due_at"] = a.dueAt ? Json(*a.dueAt) : Json(nullptr);
    item["score"] = s && scoreShown(*s) ? Json(scoreText(a, *s)) : Json(nullptr);
    return item;
}

Reply listAssignments(Service& service, Call& call) {
    const int64_t schoolId = schoolOf(service, call);
    const auto assignments = assignmentsOf(service, call.me().userId, schoolId, call.part(1));
    Json list = Json::array();
    // Looks up the submission separately for each assignment, so a list of 30 costs 30 further
    // queries.
    for (const Assignment& a : assignments)
        list.push_back(listItem(service, a, submissionOf(service, a.id, call.me().userId)));
    return list;
}

Json assignmentRecord(Service& service, const Assignment& a, int64_t learnerId) {
    // "open" and "status" can differ. Past the deadline with no late work allowed, "open" is false
    // while "status" still says "open", because status reflects only the teacher's closing.
    const bool open = isOpen(service, a);
    Json record = {{"id", a.id},
                   {"title", a.title},
                   {"class", a.className},
                   {"subject", a.subject},
                   {"due_at", a.dueAt ? Json(*a.dueAt) : Json(nullptr)},
                   {"max_score", a.maxScore ? Json(*a.maxScore) : Json(nullptr)},
                   {"allow_late", a.allowLate},
                   {"instructions", a.instructions},
                   {"files", filesOf(service, a, std::nullopt)},
                   {"open", open},
                   {"status", a.closed ? "closed" : "open"},
                   {"submission_type", a.submissionType}};
    const std::optional<Submission> s = submissionOf(service, a.id, learnerId);
    if (!s) {
        record["submission"] = nullptr;
        return record;
    }
    // The learner can see that the work is marked before seeing the result: until release the
    // score is null and the feedback an empty text. can_change repeats the two conditions handIn
    // enforces, so keep them in step.
    record["submission"] = {{"submitted_at", s->handedInAt},
                            {"late", s->late},
                            {"revision", s->revision},
                            {"marked", s->marked},
                            {"score", scoreShown(*s) ? Json(scoreText(a, *s)) : Json(nullptr)},
                            {"feedback", s->marked && s->released ? s->feedback : std::string()},
                            {"body", s->body},
                            {"files", filesOf(service, a, learnerId)},
                            {"can_change", open && !s->marked}};
    return record;
}

Reply showAssignment(Service& service, Call& call) {
    const Assignment a = loadAssignment(service, call);
    return assignmentRecord(service, a, call.me().userId);
}

// remove_file[0], remove_file[1], ... in the order of their counters.
std::vector<int64_t> removalsOf(const Call& call) {
    // Sorted by number, so counter 10 comes after 2, whatever the order in the request. Two keys
    // with the same counter, such as [1] and [01], leave one entry, the later one read.
    std::map<int64_t, int64_t> byCounter;
    for (const auto& [key, value] : call.body.items()) {
        const std::string prefix = "remove_file[";
        // The prefix is tested first, so back() is never called on an empty key. Other form fields
        // are passed over without an error.
        if (key.rfind(prefix, 0) != 0 || key.back() != ']')
            continue;
        // For "remove_file[3]" the prefix is 12 long and the key 14, which leaves 14 - 12 - 1 = 1
        // character, "3".
        const std::string counter = key.substr(prefix.size(), key.size() - prefix.size() - 1);
        // A JSON number such as 42 is turned into the text "42"; other kinds, such as null, become
        // text that the digit check below refuses.
        const std::string id = value.is_string() ? value.get<std::string>() : value.dump();
        // The length limits keep stoll from overflowing, since 18 digits always fit in 64 bits.
        // The digit checks also rule out signs and spaces.
        if (counter.empty() || id.empty() || counter.size() > 6 || id.size() > 18 ||
            !std::all_of(counter.begin(), counter.end(), ::isdigit) ||
            !std::all_of(id.begin(), id.end(), ::isdigit))
            throw ApiError(422, "invalid", "The files to remove could not be read.",
                           {{"remove_file", "The files to remove could not be read."}});
        byCounter[std::stoll(counter)] = std::stoll(id);
    }
    std::vector<int64_t> ids;
    for (const auto& [counter, id] : byCounter)
        ids.push_back(id);
    return ids;
}

// Each teacher of the class hears of the work, with a link to it on the site.
void tellTeachers(Service& service, const Assignment& a, int64_t learnerId, bool late) {
    // The learner's name is joined to every row, so one query gives both the receivers and the
    // name used in the alert text.
    Statement st = service.db.prepare(R"(
        SELECT t.user_id, u.name FROM assignments a JOIN teaching t ON t.class_id = a.class_id
        JOIN users u ON u.id = ?2 WHERE a.id = ?1 ORDER BY t.user_id)");
    st.bind(a.id, learnerId);
    std::vector<std::pair<int64_t, std::string>> teachers;
    while (st.step())
        teachers.emplace_back(st.integer(0), st.text(1));
    // All rows are read and the query ended before writeAlert starts using the same database
    // connection.
    st.reset();
    for (const auto& [teacherId, learner] : teachers)
        writeAlert(service.db, {teacherId, handedInTitle(late, a.title), learner + ", " + a.className,
                                assignmentLink(a.slug, a.id), service.clock.now(), std::nullopt});
}

// A name of the service's own for the bytes on disk: never the sender's name.
std::string storedName() {
    // The sender's name is kept in work_files.name for display and download, so nothing typed by a
    // user becomes part of a path.
    return newToken().substr(0, 32) + ".bin";
}

// Works in a fixed order: access and state, then the form, then the new files on disk, then one
// transaction, and last the removal of old files. Nothing is stored until all the form checks have
// passed.
Reply handIn(Service& service, Call& call) {
    const Assignment a = loadAssignment(service, call);
    const int64_t me = call.me().userId;
    // Read once and used twice: for the check on marked work, and later to choose between UPDATE
    // and INSERT.
    const std::optional<Submission> before = submissionOf(service, a.id, me);
    if (!isOpen(service, a))
        throw ApiError(409, "closed",
                       a.closed ? "Your teacher has closed this assignment."
                                : "The deadline has passed and late work is not accepted.");
    if (before && before->marked)
        throw ApiError(409, "marked", "Your work has been marked and can no longer be changed.");

    std::vector<const httplib::MultipartFormData*> uploads;
    // A file input left blank arrives as a part with an empty filename and is skipped. The
    // pointers refer into call.http.files, which must stay unchanged until the end of the method.
    for (const auto& [name, part] : call.http.files)
        if (name == "work[]" && !part.filename.empty())
            uploads.push_back(&part);
    const std::vector<int64_t> removals = removalsOf(call);

    // The files already handed in, with what happens to them.
    std::vector<std::pair<int64_t, std::optional<std::string>>> kept, dropped; // id, stored
    {
        Statement st = service.db.prepare(
            "SELECT id, stored FROM work_files WHERE assignment_id = ? AND user_id = ? ORDER BY id");
        st.bind(a.id, me);
        // Each of the learner's files lands in exactly one of the two lists. A file without a
        // stored name has its bytes in the database row, as downloadFile shows.
        while (st.step()) {
            const int64_t id = st.integer(0);
            const bool remove = std::find(removals.begin(), removals.end(), id) != removals.end();
            (remove ? dropped : kept).emplace_back(id, st.optText(1));
        }
    }

    const std::string body = call.text("body");
    FieldErrors errors;
    // dropped holds only the caller's own files for this assignment, so an id belonging to another
    // learner or another assignment is refused here and not silently ignored.
    for (int64_t id : removals)
        if (std::none_of(dropped.begin(), dropped.end(), [id](const auto& f) { return f.first == id; }))
            errors.add("remove_file", "One of the files to remove is not part of your work.");
    if (a.submissionType == "text" && !uploads.empty())
        errors.add("work", "This assignment takes a written answer only.");
    // Work of type "file" needs a file even when text is given. Otherwise text or a file will do,
    // and text of nothing but spaces counts as none. Kept files count, so a resubmission need not
    // send them again.
    if (a.submissionType == "file" && kept.empty() && uploads.empty())
        errors.add("body", "Add at least one file to hand in.");
    else if (trimmed(body).empty() && kept.empty() && uploads.empty())
        errors.add("body", a.submissionType == "text" ? "Write your answer before handing in."
                                                      : "Write your answer or add a file before handing in.");
    if (characters(body) > kMaxBodyLength)
        errors.add("body", "Keep your answer under 20,000 characters.");
    // With 8 kept and 3 new files the total is 11 and is refused; removing one of the old ones in
    // the same request brings it to 10, which passes.
    if (kept.size() + uploads.size() > kMaxFilesPerHandIn)
        errors.add("work", "Hand in at most 10 files.");
    for (const auto* upload : uploads)
        if (characters(fileNameOf(*upload)) > 255)
            errors.add("work", "A file name is too long. Rename the file and try again.");
    errors.check();

    const std::string& folder = service.options().filesFolder;
    // A service without a files folder still accepts written answers; just the uploads are turned
    // away.
    if (!uploads.empty() && folder.empty())
        throw ApiError(500, "server_error", "Files cannot be handed in on this service.");
    // With an error code these filesystem calls do not throw. If the folder cannot be created,
    // opening the file below fails and is reported there.
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);

    // The bytes go to disk first; a failure there leaves the database as it was.
    std::vector<std::pair<const httplib::MultipartFormData*, std::string>> written;
    // Captures the list by reference, so it covers whatever has been written when it is called. It
    // serves both failures: a bad write and a failed transaction.
    auto discardWritten = [&] {
        for (const auto& [upload, stored] : written)
            std::filesystem::remove(std::filesystem::path(folder) / stored, ec);
    };
    for (const auto* upload : uploads) {
        const std::string stored = storedName();
        std::ofstream out(std::filesystem::path(folder) / stored, std::ios::binary | std::ios::trunc);
        out.write(upload->content.data(), std::streamsize(upload->content.size()));
        // Closing flushes the last bytes, so a full disk may only show here. The stream is
        // therefore tested after the close.
        out.close();
        // Noted before the test, so that a half-written file is also cleaned up.
        written.emplace_back(upload, stored);
        if (!out) {
            discardWritten();
            throw ApiError(500, "server_error",
                           "Your files could not be stored. Try again in a few minutes.");
        }
    }

    // One time for the hand-in, its new files and the reply, so that they agree.
    const std::string now = service.nowText();
    const bool late = pastDue(service, a);
    try {
        Transaction transaction(service.db);
        // A second hand-in keeps the same row and lets the database add one to the revision. The
        // mark columns can be left alone because marked work was refused above.
        if (before)
            service.db.run(
                R"(UPDATE submissions SET body = ?, handed_in_at = ?, late = ?, revision = revision + 1
                              WHERE assignment_id = ? AND user_id = ?)",
                body, now, late, a.id, me);
        else
            service.db.run(R"(INSERT INTO submissions (assignment_id, user_id, body, handed_in_at, late)
                              VALUES (?, ?, ?, ?, ?))",
                           a.id, me, body, now, late);
        // Only the rows go here. The bytes must wait for the commit, since a rollback would bring
        // back rows whose files were gone.
        for (const auto& [id, stored] : dropped)
            service.db.run("DELETE FROM work_files WHERE id = ?", id);
        for (const auto& [upload, stored] : written)
            service.db.run(R"(INSERT INTO work_files (assignment_id, user_id, name, size, stored, added_at)
                              VALUES (?, ?, ?, ?, ?, ?))",
                           a.id, me, fileNameOf(*upload), int64_t(upload->content.size()), stored, now);
        // Inside the transaction, so teachers are not told of work that failed to save.
        tellTeachers(service, a, me, late);
        transaction.commit();
    } catch (...) {
        // The new files have no rows pointing to them now, so they are removed before the error
        // goes on to the caller.
        discardWritten();
        throw;
    }
    // The commit has succeeded, so the old bytes are no longer needed. A failed removal is
    // ignored: it leaves a stray file but does not undo the hand-in.
    for (const auto& [id, stored] : dropped)
        if (stored && !folder.empty())
            std::filesystem::remove(std::filesystem::path(folder) / *stored, ec);

    logActivity(service, me, "assignment.handed_in", "assignment", a.id, words::handedIn(a.title),
                call.remoteAddress());
    // Read back because the database worked out the revision; a first resubmission gives 2.
    const std::optional<Submission> after = submissionOf(service, a.id, me);
    return Json{{"late", late},
                {"resubmitted", before.has_value()},
                {"revision", after ? after->revision : 1},
                {"submitted_at", now}};
}

// "attachment" with the name as sent (quotes and line breaks escaped) and in
// its UTF-8 form.
std::string disposition(const std::string& name) {
    // The quoted form for clients that do not read filename*. Quotes and backslashes get a
    // backslash, and control characters become "_", so a line break in a name cannot start a new
    // header.
    std::string plain;
    for (unsigned char c : name) {
        if (c == '"' || c == '\\')
            plain += '\\';
        plain += c < 0x20 || c == 0x7F ? '_' : char(c);
    }
    std::ostringstream encoded;
    static const char* const hex = "0123456789ABCDEF";
    // Works byte by byte, and the bytes must be unsigned for the shift and the table lookup. A
    // space becomes %20, and "é", two bytes in UTF-8, becomes %C3%A9.
    for (unsigned char c : name) {
        if (std::isalnum(c) || std::string("-._~").find(char(c)) != std::string::npos)
            encoded << char(c);
        else
            encoded << '%' << hex[c >> 4] << hex[c & 15];
    }
    return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded.str();
}

Reply downloadFile(Service& service, Call& call) {
    const Assignment a = loadAssignment(service, call);
    const int64_t fileId = call.id(3, "We could not find that file.");
    std::string name;
    std::optional<std::string> stored;
    std::string bytes;
    {
        // Lets through the assignment's own files, which have no user, and the caller's. A
        // classmate's file is answered as not found.
        Statement st = service.db.prepare(R"(
            SELECT name, stored, bytes FROM work_files
            WHERE id = ?1 AND assignment_id = ?2 AND (user_id IS NULL OR user_id = ?3))");
        st.bind(fileId, a.id, call.me().userId);
        if (!st.step())
            throw notFound("We could not find that file.");
        name = st.text(0);
        stored = st.optText(1);
        bytes = st.text(2);
    }
    // Files with a stored name are read from disk and replace what came from the row; the others
    // are sent from the bytes column. A file gone from the disk is reported as not found.
    if (stored) {
        const std::string& folder = service.options().filesFolder;
        std::ifstream in(std::filesystem::path(folder) / *stored, std::ios::binary);
        if (folder.empty() || !in)
            throw notFound("We could not find that file.");
        std::ostringstream content;
        content << in.rdbuf();
        bytes = content.str();
    }
    // The general content type together with "attachment" makes a browser save the file instead of
    // showing it, whatever its name claims.
    RawBody raw{std::move(bytes), "application/octet-stream", {{"Content-Disposition", disposition(name)}}};
    return Reply(std::move(raw));
}

} // namespace

// The braces in each path are numbered from 1, and the handlers rely on that: 1 is the school's
// slug, 2 the assignment, 3 the file.
void addAssignmentRoutes(Service& service) {
    service.get("/schools/{}/assignments", Access::SignedIn, withService(service, listAssignments));
    service.get("/schools/{}/assignments/{}", Access::SignedIn, withService(service, showAssignment));
    service.post("/schools/{}/assignments/{}/submit", Access::SignedIn, withService(service, handIn));
    service.get("/schools/{}/assignments/{}/files/{}", Access::SignedIn, withService(service, downloadFile));
}

} // namespace demo
