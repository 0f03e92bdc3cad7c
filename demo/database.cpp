/*
 * Wraps SQLite calls so that failures in opening, preparing, stepping and exec become
 * DatabaseError. A write connection runs in write-ahead mode: a hook notes the log's length in
 * logFrames_ after each commit, and mergeLog later uses that number to decide whether to merge.
 * Statements go through bind, step, read, then finish or reset, and one left mid-read holds
 * merging back.
 */
#include "database.h"

namespace demo {

namespace {
// About 4 MB of log (1,000 pages) between merges, as SQLite does by itself.
constexpr int kMergeFrames = 1000;
constexpr int64_t kLogSizeLimit = int64_t(4) << 20;

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw DatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
} // namespace

Statement::Statement(sqlite3* db, std::string_view sql)
    : db_(db) {
    // The length is passed along because a string_view need not end in a zero byte.
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        fail(db, "Could not prepare a query");
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(db_, "Could not run a query");
}

void Statement::run() {
    while (step()) {
    }
}

// Keeps the bound values, unlike reset(), which clears them to null for the next use.
void Statement::finish() {
    sqlite3_reset(stmt_);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// Columns count from 0, while bound parameters count from 1.
bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::text(int column) const {
    // Read as bytes with an explicit length, so text with a zero byte inside comes back whole. The
    // pointer is null for NULL and for an empty value, and both give "".
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::optional<std::string> Statement::optText(int column) const {
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::optional<int64_t> Statement::optInteger(int column) const {
    if (isNull(column))
        return std::nullopt;
    return integer(column);
}

void Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
}
void Statement::bindInteger(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
}
void Statement::bindReal(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
}
void Statement::bindText(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may go away before the
    // statement runs.
    sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void Statement::bindBlob(int index, std::string_view value) {
    sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT);
}

Database::Database(const std::string& path, bool readOnly) {
    const int flags =
        readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // Copied before closing, since the message belongs to the connection.
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("Cannot open the database " + path + ": " + why + ".");
    }
    // SQLite may fall back to read-only access when the file cannot be written and still report
    // success, so this is asked separately.
    if (!readOnly && sqlite3_db_readonly(db_, "main") == 1) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("Cannot write the database " + path + ": the file is read-only.");
    }
    // Waits up to 5 seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // SQLite keeps this setting per connection, so it is set at each opening.
        exec("PRAGMA foreign_keys = ON");
        if (!readOnly) {
            exec("PRAGMA journal_mode = WAL");
            exec("PRAGMA synchronous = NORMAL");
            // Once merged, the log file is cut back to this size.
            exec("PRAGMA journal_size_limit = " + std::to_string(kLogSizeLimit));
            // The log is merged by mergeLog() between requests rather than at the
            // end of a write, where a read still open would make it fail.
            sqlite3_wal_hook(db_, &Database::logGrew, this);
        }
    } catch (const DatabaseError& e) {
        // A constructor that throws gets no destructor call, so the connection is closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("Cannot use the database " + path + ": " + e.what() + ".");
    }
}

Database::~Database() {
    sqlite3_close(db_);
}

// Called by SQLite after a commit to the log, with its length in pages. Registering it replaces
// SQLite's own automatic merging, which leaves mergeLog as the one that merges.
int Database::logGrew(void* self, sqlite3*, const char*, int frames) {
    static_cast<Database*>(self)->logFrames_ = frames;
    return SQLITE_OK;
}

int Database::openStatements() const {
    int open = 0;
    // Walks every statement of the connection; one that is prepared but not stepped, or already
    // reset, is not busy and does not count.
    for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st))
        open += sqlite3_stmt_busy(st) ? 1 : 0;
    return open;
}

bool Database::mergeLog(bool whateverItsSize) {
    if (!whateverItsSize && logFrames_ < kMergeFrames)
        return false;
    if (openStatements() > 0)
        return false;
    int logged = 0, merged = 0;
    // Passive merges what it can without waiting for readers or writers; truncate waits for them,
    // within the busy timeout, and then empties the log file.
    const int mode = whateverItsSize ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, mode, &logged, &merged) != SQLITE_OK)
        return false;
    // A passive merge can succeed in part: 1,200 pages logged and 900 merged returns false and
    // keeps logFrames_, so the next call tries again.
    if (merged < logged)
        return false; // a reader elsewhere (orlavi-demo totp) still uses the log: next time
    logFrames_ = 0;
    return true;
}

void Database::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied first, as the buffer is freed on the next line.
        std::string why = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw DatabaseError(why);
    }
}

} // namespace demo
