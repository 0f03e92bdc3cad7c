/*
 * Keeps scripted faults in one queue per path, hands them out request by request, and cuts client
 * connections at the socket level. Paths go through normalise both when a fault is added and when
 * it is taken, so different spellings of a path meet in the same queue. The methods that other
 * code calls to read or change the queues lock mutex_ themselves, and takeFrom relies on its
 * caller holding it.
 */
#include "faults.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace demo {

// For example, "/api/v1/me/" becomes "/me", and "/api/v1" alone ends as "/". "*" gets no slash,
// since it is the key take falls back to.
std::string Faults::normalise(std::string path) {
    if (path.rfind("/api/v1", 0) == 0)
        path.erase(0, 7);
    if (path.empty() || (path != "*" && path.front() != '/'))
        path.insert(path.begin(), '/');
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void Faults::add(std::string path, Fault fault) {
    std::lock_guard lock(mutex_);
    byPath_[normalise(std::move(path))].push_back(std::move(fault));
}

std::optional<Fault> Faults::takeFrom(const std::string& key, const std::string& method) {
    auto found = byPath_.find(key);
    if (found == byPath_.end())
        return std::nullopt;
    auto& queue = found->second;
    // The oldest fault that fits the method wins; those for other methods keep their place.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!it->method.empty() && it->method != method)
            continue;
        // Copied before the count goes down, because the erase destroys the element. With times 2,
        // the first call returns 2 and leaves 1.
        Fault used = *it;
        if (--it->times <= 0)
            queue.erase(it);
        if (queue.empty())
            byPath_.erase(found);
        return used;
    }
    return std::nullopt;
}

std::optional<Fault> Faults::take(const std::string& path, const std::string& method) {
    std::lock_guard lock(mutex_);
    // The "*" queue is tried only when the exact path gives nothing, so one request uses up one
    // fault at most.
    if (auto fault = takeFrom(normalise(path), method))
        return fault;
    return takeFrom("*", method);
}

void Faults::clear() {
    std::lock_guard lock(mutex_);
    byPath_.clear();
}

nlohmann::ordered_json Faults::pending() const {
    std::lock_guard lock(mutex_);
    auto list = nlohmann::ordered_json::array();
    for (const auto& [path, queue] : byPath_)
        for (const Fault& f : queue)
            list.push_back({{"path", path},
                            {"method", f.method},
                            {"status", f.status},
                            {"delay_ms", f.delayMs},
                            {"drop", f.drop},
                            {"times", f.times}});
    return list;
}

namespace {
bool sameEndpoint(const sockaddr_storage& address, const std::string& ip, int port) {
    char text[INET6_ADDRSTRLEN] = {};
    int actualPort = 0;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        actualPort = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        actualPort = ntohs(v6.sin6_port);
    } else {
        return false;
    }
    return actualPort == port && ip == text;
}
} // namespace

bool dropConnection(const httplib::Request& request) {
    // The request does not carry its socket, so find it among this process's
    // sockets by the two ends of the connection.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool dropped = false;
    while (dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_storage peer{}, local{};
        socklen_t peerSize = sizeof peer, localSize = sizeof local;
        // A listening socket has no peer, so it is passed over here.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0)
            continue;
        if (sameEndpoint(peer, request.remote_addr, request.remote_port) &&
            sameEndpoint(local, request.local_addr, request.local_port)) {
            // shutdown ends the connection both ways but leaves the descriptor open: the server
            // still owns it, and a close here could let the number be reused under it.
            shutdown(fd, SHUT_RDWR);
            dropped = true;
            break;
        }
    }
    closedir(dir);
    return dropped;
}

// IPv4 callers on an IPv6 socket show up in the mapped ::ffff: form.
bool isLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

} // namespace demo
