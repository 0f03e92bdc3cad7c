#pragma once
// What a request handler sees (the caller, the path's parts, the sent fields) and
// how it answers: a value for `data`, or an ApiError that becomes the failure
// envelope {"error": {"code", "message", "fields"}}.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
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
    Json body = Json::object(); // the sent fields, from JSON, a multipart form or a plain form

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

private:
    std::vector<std::string> parts_;
};

// What a handler gives back: the `data` member, `meta` for paged lists.
struct Reply {
    Reply(Json data = Json::object())
        : data(std::move(data)) {}
    Json data;
    Json meta; // null: no meta member
    int status = 200;
    // Bytes sent as they are instead of the envelope (a document's download).
    std::optional<std::string> raw;
    std::string rawType = "application/octet-stream";
};

} // namespace demo
