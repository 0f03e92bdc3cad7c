#pragma once
// Scripted answers for tests, set through POST /_demo/faults when the service was
// started with --allow-faults: the next answers for a path can be delayed, replaced
// by a status and a raw body, or dropped (the connection closes without an answer).
// Each request counts once. An HTTP client that re-sends a request whose kept-alive
// connection closed before any answer (Qt does, once) needs `times` 2 to see a drop.

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
struct Request;
}

namespace demo {

struct Fault {
    std::string method;      // "" for any method
    int status = 0;          // 0: answer as usual (after the delay)
    std::string body;        // sent as it is
    std::string contentType; // "" picks JSON when the body reads as JSON, else HTML
    int delayMs = 0;
    bool drop = false;
    int times = 1;
};

class Faults {
public:
    // `path` is a service path with or without /api/v1, or "*" for every path.
    void add(std::string path, Fault fault);
    // The fault for this request, counted as used; nothing when none is scripted.
    std::optional<Fault> take(const std::string& path, const std::string& method);
    void clear();
    nlohmann::ordered_json pending() const;

    static std::string normalise(std::string path);

private:
    std::optional<Fault> takeFrom(const std::string& key, const std::string& method);

    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Fault>> byPath_;
};

// Closes the connection a request came on, so that no answer reaches the client.
bool dropConnection(const httplib::Request& request);

bool isLoopback(const std::string& address);

} // namespace demo
