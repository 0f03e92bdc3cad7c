#pragma once
// A thin SQLite layer: one connection, statements with typed binding and reading.
// The connection is shared by every request thread, so callers hold `mutex()` for
// as long as they use it (the router does this for each request).

#include "fair_mutex.h"

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace demo {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Binds a value as a BLOB rather than as text.
struct Blob {
    std::string_view bytes;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept
        : db_(other.db_)
        , stmt_(std::exchange(other.stmt_, nullptr)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the arguments to the parameters 1, 2, ... in order.
    template <typename... Args> Statement& bind(const Args&... args) {
        int index = 1;
        (bindOne(index++, args), ...);
        return *this;
    }

    bool step();  // true while a row is ready
    void run();   // steps to the end; for statements without rows
    void reset(); // ready to bind and run again
    // Done reading: the statement no longer holds the database open for reading.
    // A write made while a read is still open keeps the log from being merged.
    void finish();

    bool isNull(int column) const;
    int64_t integer(int column) const;
    std::string text(int column) const; // "" for null
    std::optional<std::string> optText(int column) const;
    std::optional<int64_t> optInteger(int column) const;

private:
    void bindNull(int index);
    void bindInteger(int index, int64_t value);
    void bindReal(int index, double value);
    void bindText(int index, std::string_view value);
    void bindBlob(int index, std::string_view value);

    template <typename T> void bindOne(int index, const T& value) {
        using V = std::decay_t<T>;
        if constexpr (std::is_same_v<V, std::nullptr_t> || std::is_same_v<V, std::nullopt_t>)
            bindNull(index);
        else if constexpr (std::is_same_v<V, bool>)
            bindInteger(index, value ? 1 : 0);
        else if constexpr (std::is_integral_v<V>)
            bindInteger(index, int64_t(value));
        else if constexpr (std::is_floating_point_v<V>)
            bindReal(index, double(value));
        else if constexpr (std::is_same_v<V, Blob>)
            bindBlob(index, value.bytes);
        else if constexpr (requires {
                               value.has_value();
                               *value;
                           }) {
            if (value.has_value())
                bindOne(index, *value);
            else
                bindNull(index);
        } else
            bindText(index, std::string_view(value));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    // Opens (creating when missing) the file for reading and writing; throws
    // DatabaseError with a sentence when the file cannot be opened or written.
    explicit Database(const std::string& path, bool readOnly = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement prepare(std::string_view sql) { return Statement(db_, sql); }
    void exec(const std::string& sql);
    int64_t lastId() const { return sqlite3_last_insert_rowid(db_); }
    int changes() const { return sqlite3_changes(db_); }
    FairMutex& mutex() { return mutex_; }

    // Merges the write-ahead log into the database once it has grown, at a moment
    // when no statement is open (between requests), so the log stays small
    // however busy the service is. Returns whether everything was merged.
    bool mergeLog(bool whateverItsSize = false);
    // Statements stepped but not yet finished or reset.
    int openStatements() const;

    // A single integer from a query (0 when no row).
    template <typename... Args> int64_t scalar(std::string_view sql, const Args&... args) {
        Statement st = prepare(sql);
        st.bind(args...);
        return st.step() ? st.integer(0) : 0;
    }
    template <typename... Args> void run(std::string_view sql, const Args&... args) {
        Statement st = prepare(sql);
        st.bind(args...);
        st.run();
    }

private:
    static int logGrew(void* self, sqlite3*, const char*, int frames);

    sqlite3* db_ = nullptr;
    FairMutex mutex_;
    int logFrames_ = 0;
};

// Commits at `commit()`, rolls back when left without it (an exception on the way).
class Transaction {
public:
    explicit Transaction(Database& db)
        : db_(db) {
        db_.exec("BEGIN IMMEDIATE");
    }
    ~Transaction() {
        if (!done_) {
            try {
                db_.exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
    void commit() {
        db_.exec("COMMIT");
        done_ = true;
    }

private:
    Database& db_;
    bool done_ = false;
};

} // namespace demo
