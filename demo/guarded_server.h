#pragma once
// The service's HTTP server, which keeps room for everyone. The library gives
// each connection a worker for as long as the connection lasts, so clients
// that connect and then send their request a byte at a time (or keep
// connections open and silent) would take every worker. Here a connection
// holds a worker only while its request is read to its end, answered and
// written: until its headers are in, it waits with the others at a gate, one
// thread that watches them all. At the gate each connection has an idle limit
// to begin a request and a deadline to send its headers once begun (and a body
// at a modest rate after them); the gate keeps at most so many connections, and
// a new one takes the place of the one that has waited longest.
//
// Served over HTTPS, the library's own server runs instead, with its timeouts.

#include "worker_pool.h"

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace demo {

class RequestGate;

class GuardedServer : public httplib::Server {
public:
    struct Limits {
        std::size_t kept = 2048;                    // connections waiting at the gate at once
        std::chrono::milliseconds idle{5000};       // to begin a request, on a new or kept-alive connection
        std::chrono::milliseconds request{5000};    // from its first byte to the end of its headers
        std::size_t bodyBytesPerSecond = 64 * 1024; // and then for its body
        std::size_t headerBytes = 16 * 1024;        // beyond this the request is read (and refused) as it is
        WorkerPool::Limits workers = {};
    };

    GuardedServer();
    explicit GuardedServer(Limits limits);
    ~GuardedServer() override;

    // Connections waiting at the gate now, for tests and measurements.
    std::size_t waiting() const;

private:
    friend class RequestGate;
    struct Connection;
    bool process_and_close_socket(socket_t sock) override;
    void serve(Connection connection);

    const Limits limits_;
    WorkerPool workers_;
    std::unique_ptr<RequestGate> gate_;
};

} // namespace demo
