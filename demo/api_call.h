#pragma once
// What a request handler sees (the caller, the path's parts, the sent fields) and
// how it answers: a value for `data`, or an ApiError that becomes the failure
// envelope {"error": {"code", "message", "fields"}}.

#include "body.h"
#include "fair_mutex.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace demo {

using Json = nlohmann::ordered_json;

struct ApiError : std::exception {
    ApiError(int status, std::string code, std::string message, Json fields = Json::object())
        : status(status)
        , code(std::move(code))
        , message(std::move(message))
        , fields(std::move(fields)) {}
    const char* what() const noexcept override { return message.c_str(); }

    int status;
    std::string code;
    std::string message;
    Json fields;
};

ApiError notFound(std::string message);
ApiError forbidden(std::string message);

// Collects the per-field problems of a form; `check()` throws them as one 422.
class FieldErrors {
public:
    void add(const std::string& field, const std::string& message);
    bool has(const std::string& field) const { return fields_.contains(field); }
    bool empty() const { return fields_.empty(); }
    void check() const;

private:
    Json fields_ = Json::object();
};

// The account behind the bearer token of a request.
struct Caller {
    int64_t userId = 0;
    int64_t tokenId = 0;
    bool awaitingCode = false;
    // Set when a parent opened this child's profile on their computer.
    std::optional<int64_t> profileGuardianId;

    bool inChildProfile() const { return profileGuardianId.has_value(); }
};

class Call {
public:
    Call(const httplib::Request& http, std::vector<std::string> parts)
        : http(http)
        , parts_(std::move(parts)) {}

    const httplib::Request& http;
    std::optional<Caller> caller;
    Body body = Body::object(); // the sent fields, from JSON, a multipart form or a plain form

    const Caller& me() const { return *caller; }
    // The n-th placeholder of the path (from 1).
    const std::string& part(size_t n) const { return parts_.at(n - 1); }
    // The n-th placeholder as a record number; anything else is "not found".
    int64_t id(size_t n, const std::string& notFoundMessage) const;

    bool has(const std::string& field) const;
    // A field's text: strings as sent, numbers and booleans in their JSON form,
    // "" when absent or null.
    std::string text(const std::string& field) const;
    // A tick box: "1", "true", "on", "yes", true or 1.
    bool ticked(const std::string& field) const;
    // A file part of a multipart form (one with a file name), or null.
    const httplib::MultipartFormData* file(const std::string& field) const;
    std::string remoteAddress() const { return http.remote_addr; }

    // Runs `work` with the database let go, so that slow work which needs no
    // database (checking a password, waiting out a delay) holds up nobody else.
    // No statement may be open across it.
    template <typename Work> decltype(auto) withoutDatabase(Work&& work) {
        if (!databaseLock_ || !databaseLock_->owns_lock())
            return work();
        databaseLock_->unlock();
        struct Relock {
            DatabaseLock* lock;
            ~Relock() { lock->lock(); }
        } relock{databaseLock_};
        return work();
    }
    void holdsDatabase(DatabaseLock* lock) { databaseLock_ = lock; }

private:
    std::vector<std::string> parts_;
    DatabaseLock* databaseLock_ = nullptr;
};

// The file name a multipart part was sent with, as the sender meant it. Browsers
// (following the HTML form rules) and the app write a double quote, a carriage
// return and a line feed in a file name as %22, %0D and %0A; only these three
// are decoded, so a name that holds "%41" keeps it.
std::string fileNameOf(const httplib::MultipartFormData& part);

// A body sent as it is rather than in the JSON envelope (a file download).
struct RawBody {
    std::string bytes;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What a handler gives back: the `data` member, `meta` for paged lists, or a raw body.
struct Reply {
    Reply(Json data = Json::object())
        : data(std::move(data)) {}
    Reply(RawBody raw)
        : raw(std::move(raw)) {}
    Json data;
    Json meta; // null: no meta member
    int status = 200;
    std::optional<RawBody> raw;
};

} // namespace demo
