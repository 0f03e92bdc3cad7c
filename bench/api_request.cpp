// A request through the app's service client against a bare QNetworkAccessManager
// GET of the same address, over a kept-alive loopback connection to the demo
// service, in the same run. Prints the median of each and the ratio, and the
// budget: the app's client at most 1.5x the bare GET.
//
//   api_request <orlavi-demo> [requests]

#include "api/api.h"
#include "api/api_exception.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString path = QStringLiteral("/auth/register-options");

// Takes a copy to sort, leaving the caller's order alone; an even count gives the upper of the two
// middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Sends one request at a time, each after the last has been read. One failure discards all the
// times: an empty result is how main learns of it. The address is taken by value, so the coroutine
// keeps its own across the waits.
QCoro::Task<std::vector<double>> bareGets(QNetworkAccessManager* network, QUrl url, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        QNetworkReply* reply = network->get(request);
        co_await reply;
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        // The reply can still be read after deleteLater, which frees it only once control is back
        // in the event loop.
        if (reply->error() != QNetworkReply::NoError || body.isEmpty())
            co_return std::vector<double>{};
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    co_return times;
}

// The counterpart of bareGets, with the same empty result on failure. Its clock also covers what
// the client does to turn the body into JSON.
QCoro::Task<std::vector<double>> appGets(Api* api, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        bool failed = false;
        try {
            const JsonRef answer = co_await api->get(path);
            // An answer that is not a JSON object counts as failed, so a wrong reply is not timed
            // as a good one.
            failed = !answer->is_object();
        } catch (const ApiException&) {
            failed = true;
        }
        if (failed)
            co_return std::vector<double>{};
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    co_return times;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: api_request <orlavi-demo> [requests]\n");
        return 2;
    }
    // At least 10, because each of the five rounds takes count / 5: below 5 that would be 0, and
    // the empty result would read as a failed request. The division drops the rest: 12 gives 5
    // rounds of 2, so 10 timed requests.
    const int count = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
    QTemporaryDir folder;
    QProcess demo;
    // The database lies in the temporary folder, so nothing outlasts the run. The address is not
    // known beforehand and is read from what the service prints.
    demo.start(QString::fromLocal8Bit(argv[1]),
               {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                folder.filePath(QStringLiteral("demo.db")), QStringLiteral("--reset")});
    QString site;
    QByteArray out;
    while (site.isEmpty() && demo.waitForReadyRead(10000)) {
        // Output is gathered across reads, since the line with the address may arrive in pieces.
        out += demo.readAllStandardOutput();
        const auto match =
            QRegularExpression(QStringLiteral("listening on (http://\\S+)")).match(QString::fromUtf8(out));
        if (match.hasMatch())
            site = match.captured(1);
    }
    if (site.isEmpty()) {
        std::fprintf(stderr, "api_request: the demo service did not start\n");
        return 1;
    }

    QNetworkAccessManager bare;
    // Has a network manager of its own, so the two sides do not share a connection.
    Api api(new QNetworkAccessManager, site);
    // The bare address spells out the "/api/v1" prefix, while the client is given only the path
    // after it.
    const QUrl url(site + QStringLiteral("/api/v1") + path);
    // Both connections opened and warm before anything is timed; then taken in turns.
    QCoro::waitFor(bareGets(&bare, url, 20));
    QCoro::waitFor(appGets(&api, 20));
    std::vector<double> bareTimes, appTimes;
    // Short alternating rounds spread a passing load on the machine over both sides, which keeps
    // the ratio fair.
    for (int round = 0; round < 5; ++round) {
        const std::vector<double> b = QCoro::waitFor(bareGets(&bare, url, count / 5));
        const std::vector<double> a = QCoro::waitFor(appGets(&api, count / 5));
        if (b.empty() || a.empty()) {
            std::fprintf(stderr, "api_request: a request failed\n");
            return 1;
        }
        bareTimes.insert(bareTimes.end(), b.begin(), b.end());
        appTimes.insert(appTimes.end(), a.begin(), a.end());
    }
    demo.kill();
    demo.waitForFinished(2000);

    const double bareMs = median(bareTimes);
    const double appMs = median(appTimes);
    // With a bare median of 0.30 ms and 0.42 ms through the client this is 1.4, within the budget.
    const double ratio = appMs / bareMs;
    std::printf("request over a kept-alive loopback connection: bare GET %.3f ms, the app's client %.3f ms "
                "(median of %zu)\n",
                bareMs, appMs, appTimes.size());
    std::printf("budget a request through the app's client, at most 1.5x a bare GET: %.2fx: %s\n", ratio,
                ratio <= 1.5 ? "met" : "missed");
    // 0 when the budget is met and 1 when it is missed or the measurement failed; 2 is kept for
    // wrong usage.
    return ratio <= 1.5 ? 0 : 1;
}
