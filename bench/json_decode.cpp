// Decoding answers: the app's decoder (hashed ordered objects, depth bound)
// against nlohmann's own ordered_json and its std::map json, on the same inputs
// in the same run. Prints milliseconds (best of a few runs) and ratios against
// ordered_json. The budget is the whole way from text to a page: 5 MB of alerts
// decoded and read into the alerts page's items, against the library's parse.
//
//   json_decode [runs]

#include "api/json.h"
#include "records/learning.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string rows(int count) { // a page of records as the service sends them
    std::string out = R"({"data":[)";
    for (int k = 0; k < count; ++k) {
        if (k)
            out += ',';
        out += R"({"id":)" + std::to_string(k) + R"(,"title":"Assignment number )" + std::to_string(k) +
               R"(","status":"open","score":2.5,"due":"2025-03-01T10:00:00Z","read":false,)"
               R"("school":{"slug":"north","name":"North School"},"tags":["a","b"]})";
    }
    return out + R"(],"meta":{"page":1,"pages":40}})";
}

std::string alerts(int count) { // a page of alerts as the service sends them
    std::string out = R"({"data":[)";
    for (int k = 0; k < count; ++k) {
        if (k)
            out += ',';
        out +=
            R"({"id":)" + std::to_string(k) + R"(,"title":"Assignment )" + std::to_string(k) +
            R"( was marked","body":"Your hand-in for the essay on rivers has a mark and a comment from your teacher.",)"
            R"("created_at":"2025-03-01T10:00:00Z","read":)" +
            (k % 3 ? "true" : "false") + R"(,"link":"/assignments/)" + std::to_string(k) + R"("})";
    }
    return out + R"(],"meta":{"next_before":12}})";
}

// What the alerts page does with an answer: decode it and read every alert.
qsizetype readAlerts(const std::string& text) {
    std::optional<Json> decoded = decodeJson(text);
    if (!decoded)
        return -1;
    const auto root = std::make_shared<const Json>(std::move(*decoded));
    const Record answer{JsonRef(root, root.get())};
    return AlertList::read(answer).alerts.size();
}

std::string wide(int keys) {
    std::string out = "{";
    for (int k = 0; k < keys; ++k)
        out += (k ? ",\"k" : "\"k") + std::to_string(k) + "\":" + std::to_string(k);
    return out + "}";
}

double bestMs(int runs, const std::function<bool()>& decode) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (!decode())
            std::fprintf(stderr, "decoding failed\n");
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    struct Input {
        const char* name;
        std::string text;
    };
    // About 5 MB: the size of answer the speed budget is set for.
    std::string fiveMegabytes = rows(1000);
    const std::size_t perThousand = fiveMegabytes.size();
    fiveMegabytes = rows(int(5'000'000 / perThousand * 1000));
    const std::vector<Input> inputs = {
        {"page of about 5 MB", fiveMegabytes},
        {"page of 25,000 rows", rows(25000)},
        {"object of 10,000 keys", wide(10000)},
        {"object of 40,000 keys", wide(40000)},
    };
    std::printf("%-24s %9s %12s %12s %12s %10s %10s\n", "input", "MB", "ordered ms", "std::map ms", "app ms",
                "app/ord", "map/ord");
    for (const Input& input : inputs) {
        const std::string& text = input.text;
        const double ordered =
            bestMs(runs, [&] { return !nlohmann::ordered_json::parse(text, nullptr, false).is_discarded(); });
        const double sorted =
            bestMs(runs, [&] { return !nlohmann::json::parse(text, nullptr, false).is_discarded(); });
        const double app = bestMs(runs, [&] { return decodeJson(text).has_value(); });
        std::printf("%-24s %9.2f %12.1f %12.1f %12.1f %10.2f %10.2f\n", input.name, text.size() / 1e6,
                    ordered, sorted, app, app / ordered, sorted / ordered);
    }
    // Speed is the inverse of time: the app's decoding and reading against the library's own parse.
    std::string alertText = alerts(1000);
    const std::size_t alertsPerThousand = alertText.size();
    alertText = alerts(int(5'000'000 / alertsPerThousand * 1000));
    qsizetype read = 0;
    const double page = bestMs(runs, [&] { return (read = readAlerts(alertText)) > 0; });
    const double library = std::min(
        bestMs(runs,
               [&] { return !nlohmann::ordered_json::parse(alertText, nullptr, false).is_discarded(); }),
        bestMs(runs, [&] { return !nlohmann::json::parse(alertText, nullptr, false).is_discarded(); }));
    const double speed = library / page;
    std::printf(
        "%.2f MB of alerts (%lld) decoded and read into the alerts page's items: %.1f ms; the library's own "
        "parse (the faster of its two): %.1f ms\n",
        alertText.size() / 1e6, static_cast<long long>(read), page, library);
    std::printf(
        "budget decoding and reading a 5 MB answer into a page's rows, at least 0.8x the JSON library's own "
        "speed: %.2fx: %s\n",
        speed, speed >= 0.8 ? "met" : "missed");
    return speed >= 0.8 ? 0 : 1;
}
