// Memory while a large file downloads: an attachment saved through the app's
// downloadFile (written as it arrives) against the same file taken whole into
// memory (Api::download), and a body larger than the download limit, with and
// without a declared length. The files come from a small server in a child
// process, made as they are sent, so that only the app's side is measured.
//
//   download_memory [megabytes=100]

#include "api/api.h"
#include "platform/platform.h"
#include "ui/downloads.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// --- the child: one file per request, "/api/v1/files/<bytes>[c]" (c: chunked) ---

void _writeAll(int fd, const char* data, size_t size) {
    // One write may accept only part of the data, so the rest is sent in further rounds. An error,
    // such as a client that has hung up, ends the sending without telling the caller.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

void _serve(int client) {
    std::string head;
    char c = 0;
    // The head is read one byte at a time up to the blank line that ends it. End of input or a
    // read error also stops the loop, and a head without "/files/" then gets no answer.
    while (head.find("\r\n\r\n") == std::string::npos && ::read(client, &c, 1) == 1)
        head += c;
    const size_t at = head.find("/files/");
    if (at == std::string::npos)
        return;
    // The 7 skips "/files/" itself. atoll stops at the first character that is not a digit, so
    // "/files/1024c HTTP/1.1" gives 1024.
    const long long size = std::atoll(head.c_str() + at + 7);
    // The path ends at the first space, so only a 'c' before that space asks for chunks; one in a
    // later header comes after it and does not count.
    const bool chunked = head.find('c', at + 7) < head.find(' ', at + 7);
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    answer += chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                      : "Content-Length: " + std::to_string(size) + "\r\n\r\n";
    _writeAll(client, answer.data(), answer.size());
    // The same block is sent over and over, so the server's memory stays flat whatever size is
    // asked for.
    static char block[64 * 1024];
    std::memset(block, 'b', sizeof block);
    long long left = size;
    while (left > 0) {
        // The last piece may be shorter: 100000 bytes go out as 65536 and then 34464.
        const size_t n = size_t(std::min<long long>(left, sizeof block));
        if (chunked) {
            char line[32];
            // A chunk starts with its size in hexadecimal, so a full block is announced as
            // "10000". The length snprintf returns leaves out the closing zero byte, which must
            // not be sent.
            const int length = std::snprintf(line, sizeof line, "%zx\r\n", n);
            _writeAll(client, line, size_t(length));
        }
        _writeAll(client, block, n);
        if (chunked)
            _writeAll(client, "\r\n", 2);
        left -= (long long)n;
    }
    if (chunked)
        _writeAll(client, "0\r\n\r\n", 5);
}

// Listens on 127.0.0.1 in a child process; the port goes back through `ports`.
pid_t _startServer(int& port) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives the measurement
        // A client that refuses a body closes the connection while it is still being sent. Without
        // this the signal would end the server, and later downloads would have nobody to answer
        // them; with it, write fails and _writeAll returns.
        std::signal(SIGPIPE, SIG_IGN);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // The port stays zero from the initialiser, so the system picks a free one at bind and
        // getsockname reads back which.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        const int chosen = ntohs(address.sin_port);
        // Sent only after listen, so the parent cannot try to connect before the socket takes
        // connections.
        _writeAll(pipeFds[1], reinterpret_cast<const char*>(&chosen), sizeof chosen);
        // Clients are served one after another. The loop has no way out, so the child never
        // returns into main and runs the measurements itself.
        for (;;) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            _serve(client);
            ::close(client);
        }
    }
    ::close(pipeFds[1]);
    // Waits until the child has sent its port. The parent's own write end must be closed first:
    // otherwise a child that died early would leave this read waiting forever instead of giving 0.
    if (::read(pipeFds[0], &port, sizeof port) != sizeof port)
        return -1;
    ::close(pipeFds[0]);
    return pid;
}

// --- the app's side ---

long _statusKiB(const char* key) {
    // A line such as "VmRSS:   51200 kB" loses its key and padding, and the first word left gives
    // 51200. A file that can't be opened or a key that is not found gives 0.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

long _rssKiB() {
    return _statusKiB("VmRSS:");
}

// The peak resident size since the last _resetPeak (the kernel keeps it exactly).
long _peakKiB() {
    return _statusKiB("VmHWM:");
}

// Writing 5 sets the kernel's peak back to the present resident size. Without it, a later
// measurement would still show the highest peak of an earlier one.
void _resetPeak() {
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

class BenchFolders : public StandardFolders {
public:
    QString appSupport() const override { return dir_.filePath(u"support"_s); }
    QString downloads() const override { return dir_.filePath(u"downloads"_s); }
    QString temp() const override { return dir_.filePath(u"temp"_s); }

private:
    QTemporaryDir dir_;
};

// Shared between _await, which fills it in, and _peakGrowthMiB, which reads it once `finished` is
// set.
struct Outcome {
    bool finished = false;
    bool ok = false;   // ended without an exception
    bool value = true; // what a Task<bool> gave
    QEventLoop* loop = nullptr;
};

// Both parameters are taken by value so that they live in the coroutine's frame across the
// suspension. An exception from the task is swallowed here and shows only as `ok` staying false.
QCoro::Task<> _await(QCoro::Task<bool> task, std::shared_ptr<Outcome> outcome) {
    try {
        outcome->value = co_await task;
        outcome->ok = true;
    } catch (...) {
    }
    outcome->finished = true;
    if (outcome->loop)
        outcome->loop->quit();
}

// The entire body sits in one byte array until the coroutine ends, which is the cost the baseline
// is meant to show. An empty body counts as a failure.
QCoro::Task<bool> _whole(Api* api, QString path) {
    const QByteArray bytes = co_await api->download(path);
    co_return !bytes.isEmpty();
}

// The most resident memory above what it was at the start, while `task` runs;
// what the task gave in `value`.
double _peakGrowthMiB(QCoro::Task<bool> task, bool* value) {
    const long before = _rssKiB();
    _resetPeak();
    QEventLoop loop;
    auto outcome = std::make_shared<Outcome>();
    outcome->loop = &loop;
    _await(std::move(task), outcome);
    // The task may end without ever suspending. quit() has then already been called on a loop that
    // was not running, and exec() would wait forever.
    if (!outcome->finished)
        loop.exec();
    outcome->loop = nullptr;
    // Taking the larger of the two keeps the growth from going below zero. From 51200 KiB with a
    // peak of 67584 KiB the result is 16.0 MiB.
    const long peak = std::max(before, _peakKiB());
    *value = outcome->ok && outcome->value;
    return double(peak - before) / 1024.0;
}

ServiceFile _file(const QString& url) {
    ServiceFile file;
    file.name = u"big.bin"_s;
    file.url = url;
    return file;
}

const char* _verdict(bool met) {
    return met ? "met" : "missed";
}

} // namespace

int main(int argc, char** argv) {
    const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
    int port = 0;
    // The fork comes before QApplication is made, so the child does not inherit a half-copied Qt
    // with its threads missing.
    const pid_t server = _startServer(port);
    if (server <= 0) {
        std::fprintf(stderr, "download_memory: the file server did not start\n");
        return 1;
    }
    // Read when QApplication is constructed, so it has to be set before that; the benchmark then
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto* folders = new BenchFolders;
    Platform::setFolders(folders);
    QDir().mkpath(folders->temp());
    Api api(new QNetworkAccessManager, u"http://127.0.0.1:%1"_s.arg(port));
    const long long size = megabytes * 1024 * 1024;
    const QString file = u"/files/%1"_s.arg(size);
    const double sizeMiB = double(size) / (1024.0 * 1024.0);

    // Warm up the client and the writer's thread, so their first use is not counted.
    bool saved = false;
    _peakGrowthMiB(downloadFile(nullptr, &api, _file(u"/files/1024"_s)), &saved);

    const double streamed = _peakGrowthMiB(downloadFile(nullptr, &api, _file(file)), &saved);
    // Every download uses the name big.bin and the warm-up has taken it, so this one is looked for
    // as "big (1).bin". Removing or adding a save before it changes the name to check.
    const bool streamedOk = saved && QFileInfo(folders->downloads() + u"/big (1).bin"_s).size() == size;
    // With chunks the client learns the size only by counting what arrives; with a declared length
    // it can tell from the headers. Both are asked for the same number of bytes.
    const long long over = Api::defaultDownloadLimit + 88ll * 1024 * 1024;
    const double overChunked =
        _peakGrowthMiB(downloadFile(nullptr, &api, _file(u"/files/%1c"_s.arg(over))), &saved);
    const bool overChunkedRefused = !saved;
    const double overDeclared =
        _peakGrowthMiB(downloadFile(nullptr, &api, _file(u"/files/%1"_s.arg(over))), &saved);
    const bool overDeclaredRefused = !saved;
    // The baseline last: memory taken whole is not all given back to the system.
    bool whole = false;
    const double wholeGrowth = _peakGrowthMiB(_whole(&api, file), &whole);

    std::printf("%lld MiB file saved as it arrives: +%.1f MiB peak (%s)\n", megabytes, streamed,
                streamedOk ? "complete" : "NOT SAVED");
    std::printf("%lld MiB file taken whole into memory (baseline): +%.1f MiB peak%s\n", megabytes,
                wholeGrowth, whole ? "" : " (FAILED)");
    std::printf("%.0f MiB chunked body, over the limit: +%.1f MiB peak (%s)\n", double(over) / 1048576.0,
                overChunked, overChunkedRefused ? "refused" : "NOT REFUSED");
    std::printf("%.0f MiB declared body, over the limit: +%.1f MiB peak (%s)\n", double(over) / 1048576.0,
                overDeclared, overDeclaredRefused ? "refused" : "NOT REFUSED");
    // The guard avoids dividing by zero when the baseline shows no growth. A growth of 8 MiB
    // against 100 MiB gives 0.080, within the budget of a tenth.
    const double ratio = wholeGrowth > 0 ? streamed / wholeGrowth : 0;
    std::printf("budget a large download saved as it arrives, at most a tenth of the whole-body baseline: "
                "%.3fx: %s\n",
                ratio, _verdict(streamedOk && ratio <= 0.1));
    std::printf(
        "budget memory while downloading, at most 16 MiB whatever the size (%.0f MiB file): %.1f MiB: %s\n",
        sizeMiB, streamed, _verdict(streamedOk && streamed <= 16));
    std::printf(
        "budget a body over the download limit refused with flat memory: %.1f MiB: %s\n",
        std::max(overChunked, overDeclared),
        _verdict(overChunkedRefused && overDeclaredRefused && std::max(overChunked, overDeclared) <= 16));
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    Platform::setFolders(nullptr);
    // A missed budget does not change the exit status; the verdicts are only in the printed lines.
    return 0;
}
