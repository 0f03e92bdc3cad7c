/*
 * Stores alerts with a site path and a flag, and turns that pair into a link when an alert is
 * read. The host is added at reading time, so one stored alert suits whichever address the caller
 * used.
 */
#include "alerts.h"

#include "service.h"

#include <algorithm>
#include <cctype>

namespace demo {

namespace {
AlertLink schoolPage(const std::string& slug, const char* page, int64_t id) {
    // The flag keeps its default of false, so "sunrise", "live" and 42 give the plain path
    // "/i/sunrise/live/42".
    return {"/i/" + slug + "/" + page + "/" + std::to_string(id)};
}
} // namespace

AlertLink liveClassLink(const std::string& slug, int64_t id) {
    return schoolPage(slug, "live", id);
}

AlertLink assignmentLink(const std::string& slug, int64_t id) {
    return schoolPage(slug, "assignments", id);
}

AlertLink examLink(const std::string& slug, int64_t id) {
    return schoolPage(slug, "exams", id);
}

AlertLink asWholeAddress(AlertLink link) {
    link.wholeAddress = true;
    return link;
}

std::string handedInTitle(bool late, const std::string& assignment) {
    return (late ? "Handed in late: " : "Handed in: ") + assignment;
}

void writeAlert(Database& db, const NewAlert& alert) {
    std::optional<std::string> path, readAt;
    if (alert.link)
        path = alert.link->path;
    if (alert.readAt)
        readAt = isoTime(*alert.readAt);
    db.run("INSERT INTO notifications (user_id, title, body, link, link_whole, created_at, read_at) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)",
           alert.userId, alert.title, alert.body, path, alert.link && alert.link->wholeAddress,
           isoTime(alert.at), readAt);
}

std::string siteAddress(const Service& service, const Call& call) {
    const std::string host = call.http.get_header_value("Host");
    const bool plain =
        !host.empty() && host.size() < 100 && std::all_of(host.begin(), host.end(), [](char c) {
            // isalnum is undefined for negative char values, hence the cast. Colons and brackets
            // allow ports and IPv6 hosts such as "[::1]:8080".
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
                   c == '[' || c == ']';
        });
    return std::string(service.options().secure ? "https://" : "http://") + (plain ? host : "localhost");
}

Json linkOf(const Service& service, const Call& call, const std::optional<std::string>& path,
            bool wholeAddress) {
    if (!path || path->empty())
        return nullptr;
    // The site address has no trailing slash, so the stored path must start with one.
    return wholeAddress ? siteAddress(service, call) + *path : *path;
}

} // namespace demo
