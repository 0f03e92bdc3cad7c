#pragma once
// Alerts: writing one to an account, with where it leads on the site, and the
// link as the app reads it. A link is kept as a path on the site; those sent as
// a whole web address get the address of the site the caller reached, so that
// they open on this service whatever its address (host, port, HTTPS).

#include "api_call.h"
#include "database.h"
#include "service_clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace demo {

class Service;

// Where an alert leads: a path on the site, sent as it is or as a whole web address.
struct AlertLink {
    std::string path;
    bool wholeAddress = false;
};

// The site's pages of a school's live class, assignment and test.
AlertLink liveClassLink(const std::string& slug, int64_t id);
AlertLink assignmentLink(const std::string& slug, int64_t id);
AlertLink examLink(const std::string& slug, int64_t id);
// The same page, linked as a whole web address.
AlertLink asWholeAddress(AlertLink link);

// What a teacher is told when work comes in.
std::string handedInTitle(bool late, const std::string& assignment);

struct NewAlert {
    int64_t userId = 0;
    std::string title;
    std::string body;
    std::optional<AlertLink> link;
    TimePoint at;
    std::optional<TimePoint> readAt;
};
void writeAlert(Database& db, const NewAlert& alert);

// The address of the site the caller reached: "http://127.0.0.1:8080". A Host
// header that is not a plain host name (and port) gives "localhost".
std::string siteAddress(const Service& service, const Call& call);

// An alert's `link` as the answers carry it: the path, the whole address on the
// site, or null when the alert leads nowhere.
Json linkOf(const Service& service, const Call& call, const std::optional<std::string>& path,
            bool wholeAddress);

} // namespace demo
