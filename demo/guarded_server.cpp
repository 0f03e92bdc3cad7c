#include "guarded_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace demo {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The deadline of the request the current worker reads, which the pre-routing
// step moves on once the headers are in.
thread_local Clock::time_point* currentDeadline = nullptr;

bool headersComplete(const std::string& bytes) {
    return bytes.find("\r\n\r\n") != std::string::npos;
}

// Waits until `fd` can be read or written (`events`), at most until `until`;
// false when the time ran out or the connection failed.
bool waitFor(int fd, short events, Clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd polled{fd, events, 0};
        const int ready = ::poll(&polled, 1, int(std::min<long long>(left, 60 * 1000)));
        if (ready > 0)
            return (polled.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
    if (got != 0 || ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                                  sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

void closeConnection(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// A connection's bytes, first those the gate read, then from the socket before
// the request's deadline (and within the read timeout of each wait); written
// within the write timeout.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int fd, std::string bytes, const Clock::time_point& deadline, milliseconds readTimeout,
                   milliseconds writeTimeout)
        : fd_(fd)
        , buffer_(std::move(bytes))
        , deadline_(deadline)
        , readTimeout_(readTimeout)
        , writeTimeout_(writeTimeout) {}

    bool is_readable() const override {
        return begin_ < buffer_.size() ||
               waitFor(fd_, POLLIN, std::min(deadline_, Clock::now() + readTimeout_));
    }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, Clock::now() + writeTimeout_); }

    ssize_t read(char* ptr, size_t size) override {
        if (begin_ == buffer_.size()) {
            if (!is_readable())
                return -1;
            char chunk[4096];
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0)
                return got;
            buffer_.assign(chunk, size_t(got));
            begin_ = 0;
        }
        const size_t n = std::min(size, buffer_.size() - begin_);
        std::memcpy(ptr, buffer_.data() + begin_, n);
        begin_ += n;
        return ssize_t(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable())
            return -1;
        return ::send(fd_, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

    // What came after the request: the start of the next one.
    std::string rest() const { return buffer_.substr(begin_); }

private:
    int fd_;
    std::string buffer_;
    size_t begin_ = 0;
    const Clock::time_point& deadline_;
    milliseconds readTimeout_, writeTimeout_;
};

} // namespace

struct GuardedServer::Connection {
    int fd = -1;
    std::string bytes;          // of the request, read so far
    Clock::time_point since;    // waiting at the gate since
    Clock::time_point deadline; // to begin the request, then to end its headers
    bool begun = false;
    size_t served = 0; // requests answered on it
};

// One thread that holds the connections waiting for a request.
class RequestGate {
public:
    using Connection = GuardedServer::Connection;
    using Ready = std::function<void(Connection)>;

    RequestGate(const GuardedServer::Limits& limits, Ready ready)
        : limits_(limits)
        , ready_(std::move(ready)) {
        if (::pipe(wake_) != 0)
            wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { run(); });
    }
    ~RequestGate() {
        stopping_ = true;
        poke();
        thread_.join();
        for (Connection& c : held_)
            closeConnection(c.fd);
        std::lock_guard lock(mutex_);
        for (Connection& c : incoming_)
            closeConnection(c.fd);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    void add(Connection connection) {
        if (headersComplete(connection.bytes)) { // a request that came right behind the last one
            ready_(std::move(connection));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(connection));
        }
        poke();
    }

    std::size_t waiting() const { return count_; }

private:
    void poke() {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
    }

    void run() {
        std::vector<pollfd> polled;
        while (!stopping_) {
            polled.assign(1, pollfd{wake_[0], POLLIN, 0});
            for (const Connection& c : held_)
                polled.push_back({c.fd, POLLIN, 0});
            const int ready = ::poll(polled.data(), polled.size(), 100);
            if (ready < 0 && errno != EINTR)
                break;
            if (polled[0].revents & POLLIN) {
                char drain[256];
                [[maybe_unused]] const ssize_t read = ::read(wake_[0], drain, sizeof drain);
            }
            const auto now = Clock::now();
            std::vector<Connection> kept;
            kept.reserve(held_.size());
            for (size_t i = 0; i < held_.size(); ++i) {
                Connection& c = held_[i];
                if (polled[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
                    char chunk[4096];
                    const ssize_t got = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
                    if (got <= 0 && !(got < 0 && (errno == EAGAIN || errno == EINTR))) {
                        closeConnection(c.fd); // gone, or closed by the client
                        continue;
                    }
                    if (got > 0) {
                        c.bytes.append(chunk, size_t(got));
                        if (!c.begun) {
                            c.begun = true;
                            c.deadline = now + limits_.request;
                        }
                        if (headersComplete(c.bytes) || c.bytes.size() >= limits_.headerBytes) {
                            ready_(std::move(c));
                            continue;
                        }
                    }
                }
                if (now >= c.deadline) {
                    closeConnection(c.fd); // too slow to begin, or to send its headers
                    continue;
                }
                kept.push_back(std::move(c));
            }
            held_.swap(kept);
            {
                std::lock_guard lock(mutex_);
                for (Connection& c : incoming_)
                    held_.push_back(std::move(c));
                incoming_.clear();
            }
            // Full: the ones that have waited longest make room.
            if (held_.size() > limits_.kept) {
                std::sort(held_.begin(), held_.end(),
                          [](const Connection& a, const Connection& b) { return a.since < b.since; });
                const size_t over = held_.size() - limits_.kept;
                for (size_t i = 0; i < over; ++i)
                    closeConnection(held_[i].fd);
                held_.erase(held_.begin(), held_.begin() + long(over));
            }
            count_ = held_.size();
        }
    }

    const GuardedServer::Limits& limits_;
    Ready ready_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> count_{0};
    std::mutex mutex_;
    std::vector<Connection> incoming_;
    std::vector<Connection> held_; // the gate thread's own
    std::thread thread_;
};

GuardedServer::GuardedServer()
    : GuardedServer(Limits{}) {}

GuardedServer::GuardedServer(Limits limits)
    : limits_(limits)
    , workers_(limits.workers) {
    gate_ = std::make_unique<RequestGate>(limits_, [this](Connection connection) {
        // std::function wants a copyable job: the connection travels in a shared box.
        auto box = std::make_shared<Connection>(std::move(connection));
        workers_.enqueue([this, box] { serve(std::move(*box)); });
    });
    // The headers are in: time for the body, at a modest rate.
    set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        if (currentDeadline) {
            const uint64_t body = request.get_header_value<uint64_t>("Content-Length");
            *currentDeadline = Clock::now() + limits_.request +
                               milliseconds(body * 1000 / std::max<size_t>(limits_.bodyBytesPerSecond, 1));
        }
        return HandlerResponse::Unhandled;
    });
}

GuardedServer::~GuardedServer() {
    gate_.reset();
    workers_.shutdown();
}

std::size_t GuardedServer::waiting() const {
    return gate_->waiting();
}

// A new connection waits at the gate; the worker that accepted it is free at once.
bool GuardedServer::process_and_close_socket(socket_t sock) {
    const auto now = Clock::now();
    gate_->add({sock, "", now, now + limits_.idle, false, 0});
    return true;
}

void GuardedServer::serve(Connection connection) {
    const milliseconds readTimeout(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
    const milliseconds writeTimeout(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
    Clock::time_point deadline = connection.deadline;
    DeadlineStream stream(connection.fd, std::move(connection.bytes), deadline, readTimeout, writeTimeout);
    bool closed = false;
    ++connection.served;
    currentDeadline = &deadline;
    const bool answered =
        process_request(stream, connection.served >= keep_alive_max_count_, closed, nullptr);
    currentDeadline = nullptr;
    if (!answered || closed || svr_sock_ == INVALID_SOCKET) {
        closeConnection(connection.fd);
        return;
    }
    // Kept alive: back to the gate for the next request.
    const auto now = Clock::now();
    std::string rest = stream.rest();
    const bool begun = !rest.empty();
    gate_->add({connection.fd, std::move(rest), now, now + (begun ? limits_.request : limits_.idle), begun,
                connection.served});
}

} // namespace demo
