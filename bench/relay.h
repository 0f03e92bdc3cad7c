#pragma once
// A loopback relay in front of the demo service that records when each request
// reached it and when the last byte of its answer left it, so that a benchmark
// can take the service's own share out of what it measures.

#include "child_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// One request and its answer as the relay saw them.
struct Exchange {
    int64_t sent = 0;     // the request's first byte reached the relay
    int64_t answered = 0; // the answer's last byte so far left it (0: none yet)
    std::string line;     // "GET /api/v1/me HTTP/1.1"
};

// Forwards loopback TCP connections to the service and records the exchanges
// on them. HTTP/1.1 without pipelining: on a connection, a request starts when
// the client sends after the previous answer.
class Relay {
public:
    explicit Relay(int targetPort)
        : target_(targetPort) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_, 64) != 0)
            return;
        socklen_t length = sizeof address;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (pipe2(wake_, O_CLOEXEC) != 0)
            return;
        thread_ = std::thread([this] { _loop(); });
    }
    ~Relay() {
        if (thread_.joinable()) {
            stop_ = true;
            (void)!write(wake_[1], "x", 1);
            thread_.join();
        }
        close(listen_);
    }

    int port() const { return port_; }

    // The answered exchanges since the last call, once the connections that
    // carried them have closed (or after a second).
    std::vector<Exchange> take() {
        for (int k = 0; k < 100 && open_ > 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(mutex_);
        std::vector<Exchange> answered;
        for (size_t i = taken_; i < all_.size(); ++i)
            if (all_[i].answered != 0)
                answered.push_back(all_[i]);
        taken_ = all_.size();
        return answered;
    }

    // The exchanges that began at `from` or later and were answered by now,
    // connections kept alive or not.
    std::vector<Exchange> since(int64_t from) {
        std::lock_guard lock(mutex_);
        std::vector<Exchange> found;
        for (const Exchange& e : all_)
            if (e.sent >= from && e.answered != 0)
                found.push_back(e);
        return found;
    }

    // Requests that began at `from` or later and have no answer yet.
    int waiting(int64_t from) {
        std::lock_guard lock(mutex_);
        return int(std::count_if(all_.begin(), all_.end(),
                                 [from](const Exchange& e) { return e.sent >= from && e.answered == 0; }));
    }

private:
    struct Connection {
        int client = -1;
        int server = -1;
        size_t exchange = 0;  // its latest exchange in all_
        bool answered = true; // the next bytes from the client start a request
    };

    static bool _writeAll(int fd, const char* data, ssize_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size_t(size));
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    }

    void _loop() {
        std::vector<Connection> connections;
        std::vector<char> space(65536);
        char* buffer = space.data();
        while (!stop_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            for (const Connection& c : connections) {
                fds.push_back({c.client, POLLIN, 0});
                fds.push_back({c.server, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[1].revents)
                break;
            std::vector<bool> closing(connections.size(), false);
            for (size_t i = 0; i < connections.size(); ++i) {
                Connection& c = connections[i];
                if (fds[2 + 2 * i].revents) {
                    const ssize_t n = read(c.client, buffer, space.size());
                    if (n <= 0) {
                        closing[i] = true;
                        continue;
                    }
                    if (c.answered) {
                        const char* end = static_cast<const char*>(memchr(buffer, '\r', size_t(n)));
                        std::lock_guard lock(mutex_);
                        all_.push_back({monotonicNs(), 0,
                                        std::string(buffer, end ? size_t(end - buffer)
                                                                : size_t(std::min<ssize_t>(n, 80)))});
                        c.exchange = all_.size() - 1;
                        c.answered = false;
                    }
                    if (!_writeAll(c.server, buffer, n))
                        closing[i] = true;
                }
                if (fds[3 + 2 * i].revents) {
                    const ssize_t n = read(c.server, buffer, space.size());
                    if (n <= 0) {
                        closing[i] = true;
                        continue;
                    }
                    if (!_writeAll(c.client, buffer, n))
                        closing[i] = true;
                    std::lock_guard lock(mutex_);
                    if (c.exchange < all_.size())
                        all_[c.exchange].answered = monotonicNs();
                    c.answered = true;
                }
            }
            for (size_t i = connections.size(); i-- > 0;)
                if (closing[i]) {
                    close(connections[i].client);
                    close(connections[i].server);
                    connections.erase(connections.begin() + long(i));
                    --open_;
                }
            if (fds[0].revents & POLLIN) {
                const int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0)
                    continue;
                const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(uint16_t(target_));
                if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                    close(client);
                    close(server);
                    continue;
                }
                const int on = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                connections.push_back({client, server, 0, true});
                ++open_;
            }
        }
        for (Connection& c : connections) {
            close(c.client);
            close(c.server);
        }
    }

    int target_;
    int listen_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<int> open_{0};
    std::mutex mutex_;
    std::vector<Exchange> all_;
    size_t taken_ = 0;
    std::thread thread_;
};

// How long at least one request was waiting on the service: the exchanges' spans joined.
inline double busyMs(std::vector<Exchange> exchanges) {
    std::sort(exchanges.begin(), exchanges.end(),
              [](const Exchange& a, const Exchange& b) { return a.sent < b.sent; });
    int64_t busy = 0, from = 0, to = 0;
    for (const Exchange& e : exchanges) {
        if (e.sent > to) {
            busy += to - from;
            from = e.sent;
            to = e.answered;
        } else {
            to = std::max(to, e.answered);
        }
    }
    busy += to - from;
    return double(busy) / 1e6;
}
