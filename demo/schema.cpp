/*
 * Creates the tables and indexes of the SQLite database and records which version of them it
 * holds. One SQL script makes the main tables, a second adds those for the dashboards, and the
 * version number is written last; schemaVersion reads that number back. Most records lead to the
 * users table, which holds children as well as people who sign in, and from there through
 * institutions and classes to work, exams, absences and fees. Link tables such as memberships and
 * enrolments use the pair of ids as their key, so a pair can be stored only once.
 */
#include "schema.h"

#include "seed_dashboards.h"

#include <string>

namespace demo {

namespace {
// Times are ISO 8601 texts in universal time; dates are YYYY-MM-DD; lists of
// words (roles, permissions) are JSON texts; money is in kobo.
const char* const kSchema = R"SQL(
CREATE TABLE users (
    id INTEGER PRIMARY KEY,
    email TEXT UNIQUE COLLATE NOCASE,
    name TEXT NOT NULL,
    phone TEXT,
    password_hash TEXT,
    pin_hash TEXT,
    totp_secret TEXT, -- sealed with the key file beside the database (secret_box.h)
    status TEXT NOT NULL DEFAULT 'active',
    kind TEXT NOT NULL,
    roles TEXT NOT NULL DEFAULT '[]',
    personal_permissions TEXT NOT NULL DEFAULT '[]',
    platform_permissions TEXT NOT NULL DEFAULT '[]',
    level TEXT NOT NULL DEFAULT '',
    class_year TEXT NOT NULL DEFAULT '',
    education_level TEXT,
    created_at TEXT NOT NULL,
    last_seen_at TEXT,
    status_reason TEXT
);

CREATE TABLE guardianships (
    guardian_id INTEGER NOT NULL REFERENCES users(id),
    child_id INTEGER NOT NULL REFERENCES users(id),
    relationship TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (guardian_id, child_id)
);

CREATE TABLE professional_profiles (
    user_id INTEGER PRIMARY KEY REFERENCES users(id),
    headline TEXT NOT NULL,
    expertise TEXT NOT NULL,
    bio TEXT NOT NULL DEFAULT '',
    doc_type TEXT,
    status TEXT NOT NULL,
    submitted_at TEXT NOT NULL
);

CREATE TABLE institutions (
    id INTEGER PRIMARY KEY,
    slug TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    type TEXT NOT NULL,
    status TEXT NOT NULL,
    category TEXT NOT NULL DEFAULT '',
    state TEXT NOT NULL DEFAULT '',
    lga TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '',
    registration_number TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    phone TEXT NOT NULL DEFAULT '',
    submitted_at TEXT NOT NULL,
    applied_by INTEGER REFERENCES users(id) -- the person who applied for it
);

CREATE TABLE memberships (
    user_id INTEGER NOT NULL REFERENCES users(id),
    institution_id INTEGER NOT NULL REFERENCES institutions(id),
    permissions TEXT NOT NULL DEFAULT '[]',
    role_names TEXT NOT NULL DEFAULT '[]',
    status TEXT NOT NULL DEFAULT 'approved',
    position TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (user_id, institution_id)
);

CREATE TABLE documents (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    institution_id INTEGER REFERENCES institutions(id),
    doc_type TEXT,
    file_name TEXT NOT NULL,
    size INTEGER NOT NULL,
    bytes BLOB NOT NULL,
    uploaded_at TEXT NOT NULL
);

CREATE TABLE classes (
    id INTEGER PRIMARY KEY,
    institution_id INTEGER NOT NULL REFERENCES institutions(id),
    name TEXT NOT NULL,
    level TEXT NOT NULL DEFAULT '',
    class_year TEXT NOT NULL DEFAULT ''
);

CREATE TABLE enrolments (
    user_id INTEGER NOT NULL REFERENCES users(id),
    class_id INTEGER NOT NULL REFERENCES classes(id),
    PRIMARY KEY (user_id, class_id)
);

CREATE TABLE teaching (
    user_id INTEGER NOT NULL REFERENCES users(id),
    class_id INTEGER NOT NULL REFERENCES classes(id),
    PRIMARY KEY (user_id, class_id)
);

CREATE TABLE live_classes (
    id INTEGER PRIMARY KEY,
    class_id INTEGER NOT NULL REFERENCES classes(id),
    title TEXT NOT NULL,
    starts_at TEXT NOT NULL,
    ends_at TEXT NOT NULL,
    duration_minutes INTEGER NOT NULL,
    host_id INTEGER REFERENCES users(id),
    cancelled INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX live_classes_by_class ON live_classes(class_id, starts_at);

CREATE TABLE assignments (
    id INTEGER PRIMARY KEY,
    class_id INTEGER NOT NULL REFERENCES classes(id),
    title TEXT NOT NULL,
    instructions TEXT NOT NULL DEFAULT '',
    due_at TEXT,
    max_score INTEGER DEFAULT 100,
    set_at TEXT NOT NULL,
    subject TEXT NOT NULL DEFAULT '',
    allow_late INTEGER NOT NULL DEFAULT 0,
    submission_type TEXT NOT NULL DEFAULT 'both',
    closed INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE submissions (
    assignment_id INTEGER NOT NULL REFERENCES assignments(id),
    user_id INTEGER NOT NULL REFERENCES users(id),
    body TEXT NOT NULL DEFAULT '',
    handed_in_at TEXT NOT NULL,
    late INTEGER NOT NULL DEFAULT 0,
    score INTEGER,
    revision INTEGER NOT NULL DEFAULT 1,
    marked INTEGER NOT NULL DEFAULT 0,
    released INTEGER NOT NULL DEFAULT 1,
    feedback TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (assignment_id, user_id)
);

-- The teacher's files of an assignment (user_id null) and the files a learner
-- handed in. Handed-in bytes are kept on disk under a name the service makes
-- (`stored`); the seed's files are kept in the database (`bytes`).
CREATE TABLE work_files (
    id INTEGER PRIMARY KEY,
    assignment_id INTEGER NOT NULL REFERENCES assignments(id),
    user_id INTEGER REFERENCES users(id),
    name TEXT NOT NULL,
    size INTEGER NOT NULL,
    stored TEXT,
    bytes BLOB,
    added_at TEXT NOT NULL
);
CREATE INDEX work_files_by_assignment ON work_files(assignment_id, user_id);

CREATE TABLE absence_reasons (
    institution_id INTEGER NOT NULL REFERENCES institutions(id),
    code TEXT NOT NULL,
    label TEXT NOT NULL,
    needs_note INTEGER NOT NULL DEFAULT 0,
    position INTEGER NOT NULL,
    PRIMARY KEY (institution_id, code)
);

CREATE TABLE absences (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    class_id INTEGER NOT NULL REFERENCES classes(id),
    class_title TEXT NOT NULL,
    missed_at TEXT NOT NULL,
    reply_by TEXT,
    reason TEXT,
    note TEXT,
    reason_at TEXT,
    reason_by INTEGER REFERENCES users(id),
    decision TEXT
);
CREATE INDEX absences_by_user ON absences(user_id);

CREATE TABLE notifications (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    title TEXT NOT NULL,
    body TEXT NOT NULL DEFAULT '',
    link TEXT,                              -- a path on the site
    link_whole INTEGER NOT NULL DEFAULT 0,  -- sent as a whole web address on the site
    created_at TEXT NOT NULL,
    read_at TEXT
);
CREATE INDEX notifications_by_user ON notifications(user_id, id);

CREATE TABLE invoices (
    id INTEGER PRIMARY KEY,
    child_id INTEGER NOT NULL REFERENCES users(id),
    institution_id INTEGER NOT NULL REFERENCES institutions(id),
    number TEXT NOT NULL,
    term TEXT NOT NULL DEFAULT '',
    issued_on TEXT NOT NULL,
    due_on TEXT NOT NULL
);

CREATE TABLE invoice_lines (
    id INTEGER PRIMARY KEY,
    invoice_id INTEGER NOT NULL REFERENCES invoices(id),
    label TEXT NOT NULL,
    amount INTEGER NOT NULL
);

CREATE TABLE payments (
    id INTEGER PRIMARY KEY,
    invoice_id INTEGER NOT NULL REFERENCES invoices(id),
    receipt_no TEXT NOT NULL,
    paid_on TEXT NOT NULL,
    method TEXT NOT NULL DEFAULT '',
    amount INTEGER NOT NULL,
    reversed INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE tokens (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    token_hash TEXT NOT NULL UNIQUE,
    device_name TEXT NOT NULL DEFAULT '',
    platform TEXT NOT NULL DEFAULT '',
    app_version TEXT NOT NULL DEFAULT '',
    signed_in_at TEXT NOT NULL,
    last_used_at TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    revoked_at TEXT,
    awaiting_code INTEGER NOT NULL DEFAULT 0,
    profile_guardian_id INTEGER REFERENCES users(id)
);
CREATE INDEX tokens_by_user ON tokens(user_id);

CREATE TABLE activity (
    id INTEGER PRIMARY KEY,
    actor_id INTEGER REFERENCES users(id),
    action TEXT NOT NULL,
    subject_type TEXT NOT NULL DEFAULT '',
    subject_id INTEGER,
    description TEXT NOT NULL,
    ip TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL
);
CREATE INDEX activity_by_time ON activity(created_at);

CREATE TABLE decisions (
    id INTEGER PRIMARY KEY,
    subject_type TEXT NOT NULL,
    subject_id INTEGER NOT NULL,
    decision TEXT NOT NULL,
    reason TEXT NOT NULL DEFAULT '',
    by_id INTEGER REFERENCES users(id),
    created_at TEXT NOT NULL
);
CREATE INDEX decisions_by_subject ON decisions(subject_type, subject_id);
CREATE TABLE exams (
    id INTEGER PRIMARY KEY,
    class_id INTEGER NOT NULL REFERENCES classes(id),
    title TEXT NOT NULL,
    kind TEXT NOT NULL DEFAULT 'test',
    subject TEXT NOT NULL DEFAULT '',
    duration_minutes INTEGER NOT NULL,
    opens_at TEXT,
    closes_at TEXT,
    max_attempts INTEGER NOT NULL DEFAULT 1,
    pass_mark INTEGER,
    free_navigation INTEGER NOT NULL DEFAULT 1,
    instructions TEXT NOT NULL DEFAULT '',
    released INTEGER NOT NULL DEFAULT 0,
    answers_visible INTEGER NOT NULL DEFAULT 0,
    flaky INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX exams_by_class ON exams(class_id);

CREATE TABLE exam_questions (
    id INTEGER PRIMARY KEY,
    exam_id INTEGER NOT NULL REFERENCES exams(id),
    position INTEGER NOT NULL,
    type TEXT NOT NULL,
    prompt TEXT NOT NULL,
    marks INTEGER NOT NULL DEFAULT 1,
    options TEXT NOT NULL DEFAULT '[]',
    accepted TEXT NOT NULL DEFAULT '[]',
    explanation TEXT NOT NULL DEFAULT ''
);
CREATE INDEX exam_questions_by_exam ON exam_questions(exam_id, position);

CREATE TABLE exam_attempts (
    id INTEGER PRIMARY KEY,
    exam_id INTEGER NOT NULL REFERENCES exams(id),
    user_id INTEGER NOT NULL REFERENCES users(id),
    started_at TEXT NOT NULL,
    ends_at TEXT NOT NULL,
    submitted_at TEXT,
    auto_submitted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX exam_attempts_by_user ON exam_attempts(user_id, exam_id);

CREATE TABLE exam_answers (
    attempt_id INTEGER NOT NULL REFERENCES exam_attempts(id),
    question_id INTEGER NOT NULL REFERENCES exam_questions(id),
    answer TEXT NOT NULL,
    saved_at TEXT NOT NULL,
    marks_awarded INTEGER,
    feedback TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (attempt_id, question_id)
);

-- What the pages look records up by: a school's classes, members and invoices,
-- a class's learners, teachers and work, an invoice's lines and payments, and a
-- record's history in the log.
CREATE INDEX classes_by_institution ON classes(institution_id);
CREATE INDEX memberships_by_institution ON memberships(institution_id);
CREATE INDEX enrolments_by_class ON enrolments(class_id);
CREATE INDEX teaching_by_class ON teaching(class_id);
CREATE INDEX assignments_by_class ON assignments(class_id, due_at);
CREATE INDEX submissions_by_user ON submissions(user_id);
CREATE INDEX submissions_by_time ON submissions(handed_in_at);
CREATE INDEX absences_by_class ON absences(class_id, missed_at);
CREATE INDEX invoices_by_institution ON invoices(institution_id, term);
CREATE INDEX invoices_by_child ON invoices(child_id);
CREATE INDEX invoice_lines_by_invoice ON invoice_lines(invoice_id);
CREATE INDEX payments_by_invoice ON payments(invoice_id);
CREATE INDEX live_classes_by_start ON live_classes(starts_at);
CREATE INDEX activity_by_subject ON activity(subject_type, subject_id, created_at);
CREATE INDEX activity_by_actor ON activity(actor_id, created_at);
)SQL";
} // namespace

// Reads the number that createSchema leaves in the database. SQLite starts a new file at 0, so 0
// means that no version has been recorded yet. The function only reports: comparing the number
// with kSchemaVersion, and deciding what to do when they differ, is up to the caller.
int schemaVersion(Database& db) {
    // SQLite keeps user_version in the header of the file as a signed 32-bit number, outside the
    // tables. It can therefore be read before a single table exists, and the conversion to int
    // loses nothing.
    return int(db.scalar("PRAGMA user_version"));
}

// Meant for a database that does not have these tables yet: the main script uses plain CREATE
// statements without IF NOT EXISTS, so a second run fails at the users table. It does not upgrade
// older tables either. No transaction is opened here; SQLite can roll back the creation of tables
// and the version number alike, so a caller that wants all or nothing can put one around the call.
void createSchema(Database& db) {
    // The script runs from top to bottom, so an index must come after its table. An id declared
    // INTEGER PRIMARY KEY is SQLite's own row number, filled in when an insert leaves it out;
    // without AUTOINCREMENT, the number of a deleted last row can be given out again. A unique
    // column such as users.email accepts any number of NULLs, and NOCASE treats only ASCII letters
    // as equal in either case. Whether REFERENCES is enforced depends on the foreign_keys setting
    // of the connection, not on the schema.
    db.exec(kSchema);
    // This comes second, so its statements can rely on the tables made above. The one version
    // number covers both scripts, so a change to either calls for a new kSchemaVersion.
    db.exec(dashboardsSchema());
    db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

} // namespace demo
