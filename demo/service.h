#pragma once
// The service: routes under /api/v1 with the bearer-token check, the answer
// envelopes, the test controls under /_demo, and the state the handlers share.

#include "api_call.h"
#include "attempt_limiter.h"
#include "database.h"
#include "faults.h"
#include "secret_box.h"
#include "service_clock.h"
#include "sign_in_throttle.h"

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace demo {

struct ServiceOptions {
    bool allowFaults = false;
    // Served over HTTPS: links back to the site are https addresses.
    bool secure = false;
    // Where handed-in files are kept (created when missing); "" keeps none.
    std::string filesFolder;
};

enum class Access {
    Open,                   // no token needed
    SignedIn,               // a valid token that has passed its two-step code
    SignedInOrAwaitingCode, // a valid token, also one still waiting for its code
};

// Heavy requests (whole dashboards, searches of the console's lists) take the
// database after light ones waiting with them (fair_mutex.h).
enum class Cost { Light, Heavy };

using Handler = std::function<Reply(Call&)>;

class Service {
public:
    // `secrets` opens the sealed two-step secrets of the database.
    Service(Database& db, ServiceClock& clock, const SecretBox& secrets, ServiceOptions options);

    void install(httplib::Server& server);

    // `pattern` follows /api/v1; "{}" stands for one path segment, handed to the
    // handler as Call::part(1), part(2), ...
    void get(const std::string& pattern, Access access, Handler handler, Cost cost = Cost::Light);
    void post(const std::string& pattern, Access access, Handler handler, Cost cost = Cost::Light);

    std::string nowText() const { return isoTime(clock.now()); }
    // Started with --allow-faults: the test controls work, and seeded flaky data misbehaves.
    bool allowsFaults() const { return options_.allowFaults; }

    const ServiceOptions& options() const { return options_; }

    Database& db;
    ServiceClock& clock;
    const SecretBox& secrets;
    SignInThrottle signIns;
    // Only someone already signed in can try these, so they may hold tries back.
    AttemptLimiter parentPasswordTries{10, 15 * 60};
    AttemptLimiter pinTries{5, 15 * 60};
    AttemptLimiter codeTries{5, 15 * 60};

private:
    struct Route {
        std::string method;
        std::regex pattern;
        Access access;
        Handler handler;
        Cost cost;
    };

    void handleApi(const httplib::Request& request, httplib::Response& response);
    void handleControl(const httplib::Request& request, httplib::Response& response);
    // The test control POST /_demo/live-classes: a live class for the learner
    // `email`'s first class, starting `starts_in_seconds` from the service's now.
    Json placeLiveClass(const std::string& email, const Body& body);
    bool applyFault(const httplib::Request& request, httplib::Response& response, const std::string& path);
    Caller authenticate(const httplib::Request& request, Access access);
    void readBody(Call& call);

    std::vector<Route> routes_;
    Faults faults_;
    ServiceOptions options_;
};

// A handler written as a free function of the service and the call.
inline Handler withService(Service& service, Reply (*handler)(Service&, Call&)) {
    return [&service, handler](Call& call) { return handler(service, call); };
}

// Each group of endpoints adds its routes.
void addAuthRoutes(Service& service);
void addRegistrationRoutes(Service& service);
void addLearningRoutes(Service& service);
void addFamilyRoutes(Service& service);
void addAssignmentRoutes(Service& service);
void addNotificationRoutes(Service& service);
void addCalendarRoutes(Service& service);
void addDashboardRoutes(Service& service);
void addAdminRoutes(Service& service);
void addExamRoutes(Service& service);

} // namespace demo
