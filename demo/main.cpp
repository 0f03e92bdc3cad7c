// orlavi-demo: the demo platform service.
//
//   orlavi-demo --port N --db FILE [--reset] [--host ADDRESS] [--allow-faults]
//               [--tls-cert FILE --tls-key FILE] [--now TIME]
//   orlavi-demo totp EMAIL --db FILE

#include "database.h"
#include "guarded_server.h"
#include "schema.h"
#include "secret_box.h"
#include "secrets.h"
#include "seed.h"
#include "service.h"
#include "worker_pool.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>

namespace {

const char* const kUsage =
    "usage: orlavi-demo --port N --db FILE [--reset] [--host ADDRESS] [--allow-faults]\n"
    "                   [--tls-cert FILE --tls-key FILE] [--now TIME]\n"
    "       orlavi-demo totp EMAIL --db FILE\n"
    "\n"
    "  --port N         port to listen on; 0 picks a free one (default 8080)\n"
    "  --db FILE        the database file; created and filled with demo data when new.\n"
    "                   The two-step secrets in it are sealed with the key in FILE.key\n"
    "  --reset          start from fresh demo data\n"
    "  --host ADDRESS   address to listen on (default 127.0.0.1)\n"
    "  --allow-faults   accept the test controls under /_demo/ from this computer\n"
    "  --tls-cert FILE  serve HTTPS with this certificate (PEM, with its chain)\n"
    "  --tls-key FILE   and this private key (PEM)\n"
    "  --now TIME       run the service's clock from this moment, in universal time\n"
    "                   (2025-03-08T15:56:00Z); new demo data is made around it\n"
    "  totp EMAIL       print the current two-step code of an account\n";

struct Options {
    std::string command; // "" to serve, "totp"
    std::string email;
    std::string db;
    std::string host = "127.0.0.1";
    std::string tlsCert, tlsKey;
    int port = 8080;
    std::optional<demo::TimePoint> now;
    bool reset = false;
    bool allowFaults = false;
};

int fail(const std::string& message) {
    std::cerr << "orlavi-demo: " << message << "\n";
    return 1;
}

std::optional<Options> parse(int argc, char** argv, std::string& error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = arg + " needs a value.";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--port") {
            auto v = value();
            if (!v)
                return std::nullopt;
            char* end = nullptr;
            const long port = std::strtol(v->c_str(), &end, 10);
            if (v->empty() || *end != '\0' || port < 0 || port > 65535) {
                error = "The port must be a number from 0 to 65535.";
                return std::nullopt;
            }
            options.port = int(port);
        } else if (arg == "--db") {
            auto v = value();
            if (!v)
                return std::nullopt;
            options.db = *v;
        } else if (arg == "--host") {
            auto v = value();
            if (!v)
                return std::nullopt;
            options.host = *v;
        } else if (arg == "--tls-cert" || arg == "--tls-key") {
            auto v = value();
            if (!v)
                return std::nullopt;
            (arg == "--tls-cert" ? options.tlsCert : options.tlsKey) = *v;
        } else if (arg == "--now") {
            auto v = value();
            if (!v)
                return std::nullopt;
            options.now = demo::parseIsoTime(*v);
            if (!options.now) {
                error = "Give --now as a time in universal time, such as 2025-03-08T15:56:00Z.";
                return std::nullopt;
            }
        } else if (arg == "--reset") {
            options.reset = true;
        } else if (arg == "--allow-faults") {
            options.allowFaults = true;
        } else if (arg == "totp" && options.command.empty() && i + 1 < argc) {
            options.command = "totp";
            options.email = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            options.command = "help";
        } else {
            error = "Unknown argument: " + arg;
            return std::nullopt;
        }
    }
    if (options.command != "help" && options.db.empty()) {
        error = "Give the database file with --db FILE.";
        return std::nullopt;
    }
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        error = "HTTPS needs both --tls-cert FILE and --tls-key FILE.";
        return std::nullopt;
    }
    return options;
}

int printCode(const Options& options) {
    try {
        demo::Database db(options.db, true);
        demo::Statement st = db.prepare("SELECT totp_secret FROM users WHERE email = ?");
        st.bind(options.email);
        if (!st.step())
            return fail("There is no account " + options.email + " in " + options.db + ".");
        if (st.isNull(0))
            return fail(options.email + " does not use two-step sign-in.");
        const demo::SecretBox box = demo::SecretBox::load(demo::SecretBox::keyPathFor(options.db));
        const std::optional<std::string> secret = box.open(st.text(0));
        if (!secret)
            return fail("The two-step secret of " + options.email + " does not open with the key file " +
                        demo::SecretBox::keyPathFor(options.db) + ".");
        std::cout << demo::totpCode(*secret, std::time(nullptr)) << std::endl;
        return 0;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// Removes the database and its journal files. Only a database (or an empty file)
// is removed, so a mistyped --db never deletes a document or a folder.
bool removeDatabase(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            error = path + " is not a database file; --reset leaves it alone.";
            return false;
        }
        std::ifstream file(path, std::ios::binary);
        char header[16] = {};
        file.read(header, sizeof header);
        if (file.gcount() > 0 &&
            std::string(header, size_t(file.gcount())) != std::string("SQLite format 3\0", 16)) {
            error = path + " is not a database of orlavi-demo; --reset leaves it alone.";
            return false;
        }
    }
    for (const std::string& file : {path, path + "-wal", path + "-shm", demo::SecretBox::keyPathFor(path)}) {
        if (fs::exists(fs::symlink_status(file, ec)) && !fs::is_regular_file(fs::symlink_status(file, ec)))
            continue;
        fs::remove(file, ec);
        if (ec) {
            error = "Cannot remove " + file + ": " + ec.message() + ".";
            return false;
        }
    }
    return true;
}

// Handed-in files live in a folder beside the database.
std::string filesFolder(const std::string& db) {
    return db + ".files";
}

// Removes the handed-in files of a database being reset: only the folder's plain
// files, which the service named itself, and then the folder when it is empty.
// A link where the folder should be is left alone.
bool removeFiles(const std::string& db, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path folder = filesFolder(db);
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        return true;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code entryError;
        if (entry.is_regular_file(entryError) && !entry.is_symlink(entryError) &&
            !fs::remove(entry.path(), entryError)) {
            error = "Cannot remove " + entry.path().string() + ": " + entryError.message() + ".";
            return false;
        }
    }
    fs::remove(folder, ec); // left in place when something else is in it
    return true;
}

// Creates and fills a new database with a new key for its two-step secrets, or
// checks that an existing one is ours and reads its key.
std::optional<demo::SecretBox> prepareDatabase(demo::Database& db, const std::string& path,
                                               demo::TimePoint now, std::string& error) {
    const std::string keyPath = demo::SecretBox::keyPathFor(path);
    const int version = demo::schemaVersion(db);
    if (version == demo::kSchemaVersion) {
        demo::SecretBox box = demo::SecretBox::load(keyPath);
        demo::Statement sealed =
            db.prepare("SELECT totp_secret FROM users WHERE totp_secret IS NOT NULL LIMIT 1");
        if (sealed.step() && !box.open(sealed.text(0))) {
            error = "The key file " + keyPath + " does not open the two-step secrets of " + path +
                    ". Put back its own key file, or start with --reset.";
            return std::nullopt;
        }
        return box;
    }
    if (version != 0) {
        error = path + " holds demo data of another version. Start with --reset to rebuild it.";
        return std::nullopt;
    }
    if (db.scalar("SELECT COUNT(*) FROM sqlite_master") != 0) {
        error = path + " is not a database of orlavi-demo. Give another file, or --reset to replace it.";
        return std::nullopt;
    }
    // Each account gets a random two-step secret; this one, when set, is the super
    // admin's instead, for an authenticator app set up ahead.
    const char* chosen = std::getenv("ORLAVI_DEMO_TOTP_SECRET");
    std::optional<std::string> superAdminSecret;
    if (chosen && *chosen) {
        superAdminSecret = chosen;
        if (!demo::base32Decode(*superAdminSecret)) {
            error = "ORLAVI_DEMO_TOTP_SECRET must be base32 (letters A to Z and digits 2 to 7).";
            return std::nullopt;
        }
    }
    if (std::filesystem::exists(std::filesystem::symlink_status(keyPath))) {
        error = keyPath + " is left from other demo data. Remove it, or start with --reset.";
        return std::nullopt;
    }
    demo::SecretBox box = demo::SecretBox::create(keyPath);
    demo::Transaction transaction(db);
    demo::createSchema(db);
    transaction.commit();
    demo::seed(db, now, demo::SeedOptions{box, superAdminSecret});
    db.mergeLog(true); // the demo data into the database file, and the log emptied
    return box;
}

// The HTTP library listens with room for only 5 connections waiting to be
// accepted: when hundreds of clients connect at once, the rest are refused and
// their computers try again seconds later. Listening again on the same socket
// makes the room larger.
struct Backlog : httplib::Server {
    static void widen(httplib::Server& server) { ::listen(server.*(&Backlog::svr_sock_), 1024); }
};

// No client may hold the service up: each connection gets a worker of its own,
// a client silent for a few seconds in the middle of a request is dropped, and a
// kept-alive connection closes when idle or after a number of requests. Over
// plain HTTP the server also keeps a limited number of connections, each with a
// deadline to send its request (guarded_server.h); the workers go beyond that
// number, so a new connection never waits for one.
void configure(httplib::Server& server) {
    server.new_task_queue = [] { return new demo::WorkerPool(demo::WorkerPool::Limits{}); };
    server.set_read_timeout(5);
    server.set_write_timeout(5);
    server.set_keep_alive_timeout(5);
    server.set_keep_alive_max_count(100);
    server.set_tcp_nodelay(true); // answers go out at once, not after the client's acknowledgement
    server.set_payload_max_length(size_t(20) << 20);
}

std::string urlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = parse(argc, argv, error);
    if (!options) {
        std::cerr << "orlavi-demo: " << error << "\n\n" << kUsage;
        return 2;
    }
    if (options->command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (!demo::initSecrets())
        return fail("libsodium could not be started.");
    if (options->command == "totp")
        return printCode(*options);

    // Stop cleanly on Ctrl+C and on a plain kill: the signals are taken by one
    // thread made for them, and a write to a closed connection must not end us.
    std::signal(SIGPIPE, SIG_IGN);
    // Every connection is a file: as many as this computer allows, for crowds of clients.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (options->reset && (!removeDatabase(options->db, error) || !removeFiles(options->db, error)))
        return fail(error);

    demo::ServiceClock clock;
    if (options->now)
        clock.shift((*options->now - clock.now()).count());
    std::optional<demo::Database> db;
    try {
        db.emplace(options->db);
    } catch (const demo::DatabaseError& e) {
        return fail(e.what());
    }
    std::optional<demo::SecretBox> secrets;
    try {
        secrets = prepareDatabase(*db, options->db, clock.now(), error);
        if (!secrets)
            return fail(error);
    } catch (const demo::SecretBoxError& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        return fail(std::string("Cannot write the database ") + options->db + ": " + e.what() + ".");
    }

    const bool tls = !options->tlsCert.empty();
    std::unique_ptr<httplib::Server> server;
    if (tls) {
        auto secure = std::make_unique<httplib::SSLServer>(options->tlsCert.c_str(), options->tlsKey.c_str());
        if (!secure->is_valid())
            return fail("Cannot serve HTTPS with the certificate " + options->tlsCert + " and the key " +
                        options->tlsKey + ": they cannot be read, or do not belong together.");
        server = std::move(secure);
    } else {
        server = std::make_unique<demo::GuardedServer>();
    }
    demo::Service service(*db, clock, *secrets,
                          demo::ServiceOptions{options->allowFaults, tls, filesFolder(options->db)});
    configure(*server);
    service.install(*server);

    int port = options->port;
    if (port == 0) {
        port = server->bind_to_any_port(options->host);
        if (port < 0)
            return fail("Cannot listen on " + options->host + ": the address is not available.");
    } else if (!server->bind_to_port(options->host, port)) {
        return fail("Cannot listen on " + options->host + ":" + std::to_string(port) +
                    ": the port is in use or the address is not available.");
    }
    Backlog::widen(*server);
    std::cout << "listening on " << (tls ? "https" : "http") << "://" << urlHost(options->host) << ":" << port
              << std::endl;

    // A stop request ends the service within a second: clients' idle kept-alive
    // connections would otherwise hold the worker threads until they time out.
    // Every change is committed as it is made, so leaving once no request holds
    // the database loses nothing.
    std::thread stopper([&server, &db, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::thread([&server] { server->stop(); }).detach();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::lock_guard lock(db->mutex());
        std::_Exit(0);
    });
    stopper.detach();

    if (!server->listen_after_bind())
        return fail("The service stopped unexpectedly.");
    return 0;
}
