/*
 * Answers the HTTP API from a table of routes that the constructor fills and install() connects to
 * the server. A request under /api/v1 passes through scripted faults, route matching, body reading
 * and, under the database lock, sign-in and the route's handler. The handler's Reply, or the
 * ApiError thrown on the way, becomes the response once the lock is released. A second set of
 * paths under /_demo scripts those faults, shifts the clock and places live classes, and works
 * only when faults are allowed.
 */
#include "service.h"

#include "secrets.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace demo {

namespace {
// Both good answers and errors go through here, so none of them is kept in a cache.
void writeJson(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    // With the replace handler, bytes that aren't valid UTF-8 become replacement characters. The
    // default would throw, and errors are written from inside catch blocks, where nothing in the
    // same function would catch it.
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace),
                         "application/json; charset=utf-8");
}

// The client finds code, message and fields under "error", while good answers use "data". The
// status goes only into the HTTP status.
void writeError(httplib::Response& response, const ApiError& error) {
    Json body = {{"error", {{"code", error.code}, {"message", error.message}, {"fields", error.fields}}}};
    writeJson(response, error.status, body);
}

ApiError unauthenticated(std::string message) {
    return ApiError(401, "unauthenticated", std::move(message));
}

// Searching backwards from position 0 can match only at the very start, so the rest of a long text
// isn't scanned.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string lower(std::string text) {
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Turns a route into a regex in which each {} captures one path segment. "/classes/{}/exams"
// becomes "/classes/([^/]+)/exams", so "/classes/7/exams" gives "7", while an empty segment or one
// with a slash doesn't match.
std::regex routePattern(const std::string& pattern) {
    std::string expression;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "{}") == 0) {
            expression += "([^/]+)";
            // Steps over the closing brace, as the pair was handled as one.
            ++i;
        } else if (std::string("\\^$.|?*+()[]").find(pattern[i]) != std::string::npos) {
            // Regex signs in a route stand for themselves: a dot matches only a dot.
            expression += '\\';
            expression += pattern[i];
        } else {
            expression += pattern[i];
        }
    }
    return std::regex(expression);
}

const char* const kServerProblem = "Something went wrong on our side. Try again in a few minutes.";

// A JSON body: an object within the limits, or the request is refused.
Body jsonBody(const httplib::Request& request) {
    const BodyLimits limits;
    // The size is checked before parsing, so an oversized body costs no parsing work.
    if (request.body.size() > limits.maxBytes)
        throw ApiError(413, "too_large", "The request is too large.");
    std::optional<Body> body = parseBody(request.body, limits);
    // Arrays, numbers and plain strings are valid JSON but refused here, because the callers look
    // values up by key.
    if (!body || !body->is_object())
        throw ApiError(400, "bad_request", "The request could not be read.");
    return std::move(*body);
}
} // namespace

Service::Service(Database& db, ServiceClock& clock, const SecretBox& secrets, ServiceOptions options)
    : db(db)
    , clock(clock)
    , secrets(secrets)
    , options_(options) {
    // The stand-in hash for unknown e-mails is made now, so that the first such
    // sign-in takes no longer than any other.
    wasteAPasswordCheck("");
    // handleApi takes the first route that matches, so the order of registration counts. A fixed
    // path must be added before a {} pattern of the same shape and method, or the pattern takes
    // its requests.
    addAuthRoutes(*this);
    addRegistrationRoutes(*this);
    addLearningRoutes(*this);
    addFamilyRoutes(*this);
    addAssignmentRoutes(*this);
    addNotificationRoutes(*this);
    addCalendarRoutes(*this);
    addDashboardRoutes(*this);
    addAdminRoutes(*this);
    addExamRoutes(*this);
}

// The pattern is compiled once, at registration, and reused for each request.
void Service::get(const std::string& pattern, Access access, Handler handler, Cost cost) {
    routes_.push_back({"GET", routePattern(pattern), access, std::move(handler), cost});
}

void Service::post(const std::string& pattern, Access access, Handler handler, Cost cost) {
    routes_.push_back({"POST", routePattern(pattern), access, std::move(handler), cost});
}

// The handlers hold a pointer to this Service, which must therefore outlive the server's use of
// them.
void Service::install(httplib::Server& server) {
    auto api = [this](const httplib::Request& q, httplib::Response& r) { handleApi(q, r); };
    auto control = [this](const httplib::Request& q, httplib::Response& r) { handleControl(q, r); };
    // The optional group lets "/api/v1" and "/api/v1/anything" in but not "/api/v10". handleApi
    // relies on this when it cuts off the prefix.
    server.Get(R"(/api/v1(/.*)?)", api);
    server.Post(R"(/api/v1(/.*)?)", api);
    server.Get(R"(/_demo(/.*)?)", control);
    server.Post(R"(/_demo(/.*)?)", control);
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            // A body means the error was already written in the API's form, so it is left alone.
            // What remains are refusals by the HTTP library itself, such as an upload over its
            // limit, which get the same form here.
            if (!response.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            const int status = response.status;
            if (status == 413)
                writeError(response, ApiError(413, "too_large",
                                              "The upload is too large. Send files of 20 MB at most."));
            else if (status == 404 || status == 405)
                writeError(response, notFound("We could not find that."));
            else if (status >= 500)
                writeError(response, ApiError(status, "server_error", kServerProblem));
            else
                writeError(response, ApiError(status, "bad_request", "The request could not be read."));
            return httplib::Server::HandlerResponse::Handled;
        }));
    // The last net. handleApi turns standard exceptions into answers itself, but handleControl
    // catches only ApiError, so anything else from there ends here.
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            writeError(response, ApiError(500, "server_error", kServerProblem));
        });
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        // Method, path and status only: headers and bodies carry tokens and passwords.
        std::fprintf(stderr, "%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
    });
}

// True means the response is settled and routing must stop; false means the request goes on as
// usual, perhaps after a delay.
bool Service::applyFault(const httplib::Request& request, httplib::Response& response,
                         const std::string& path) {
    auto fault = faults_.take(path, request.method);
    if (!fault)
        return false;
    // Sleeps before any lock is taken, so a scripted delay holds up this request and not the
    // database.
    if (fault->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    if (fault->drop) {
        dropConnection(request);
        response.status = 500; // never reaches the client: the connection is gone
        return true;
    }
    if (fault->status == 0)
        return false; // only a delay: answer as usual
    std::string type = fault->contentType;
    // Without a given type the body decides: {"a": 1} parses and goes out as JSON, while
    // <h1>Down</h1> or an empty body goes out as HTML.
    if (type.empty())
        type = Json::accept(fault->body) ? "application/json; charset=utf-8" : "text/html; charset=utf-8";
    response.status = fault->status;
    response.set_content(fault->body, type);
    return true;
}

void Service::handleApi(const httplib::Request& request, httplib::Response& response) {
    // The prefix is seven characters long, so "/api/v1/me" becomes "/me" and a bare "/api/v1"
    // becomes empty and then "/".
    std::string path = request.path.substr(7); // after /api/v1
    if (path.empty())
        path = "/";
    // Faults come before the route search and sign-in, so they can be scripted for any path, even
    // one without a route.
    if (options_.allowFaults && applyFault(request, response, path))
        return;

    const Route* route = nullptr;
    std::smatch match;
    for (const Route& candidate : routes_) {
        // The whole path has to match, not just its start. The match points into path, which must
        // stay unchanged until the parts are copied out below.
        if (candidate.method == request.method && std::regex_match(path, match, candidate.pattern)) {
            route = &candidate;
            break;
        }
    }
    if (!route) {
        writeError(response, notFound("We could not find that."));
        return;
    }
    std::vector<std::string> parts;
    // Group 0 is the whole path, so the captured segments start at 1 and parts[0] is the first {}
    // of the route.
    for (size_t i = 1; i < match.size(); ++i)
        parts.push_back(match[i].str());
    Call call(request, std::move(parts));

    try {
        // The body is read before the database is taken, so a large or hostile
        // one holds up nobody else.
        readBody(call);
        Json body;
        std::optional<RawBody> raw;
        int status = 200;
        {
            // Declared before the lock so that it is in place while waiting for the database and
            // goes away only after the lock is released.
            std::optional<FairMutex::HeavyWork> heavy;
            if (route->cost == Cost::Heavy)
                heavy.emplace();
            DatabaseLock lock(db.mutex());
            // The call gets a pointer to a local lock, which is valid only inside this block and
            // mustn't be kept beyond the handler.
            call.holdsDatabase(&lock);
            try {
                // Open routes skip the sign-in, so their handlers see a caller that was never
                // filled in.
                if (route->access != Access::Open)
                    call.caller = authenticate(request, route->access);
                Reply reply = route->handler(call);
                status = reply.status;
                raw = std::move(reply.raw);
                body = {{"data", std::move(reply.data)}};
                if (!reply.meta.is_null())
                    body["meta"] = std::move(reply.meta);
            } catch (...) {
                // The log is merged on both ways out, while the lock is still held; the exception
                // then goes on to the outer catch and becomes an error answer.
                db.mergeLog();
                throw;
            }
            db.mergeLog();
        }
        // From here on the lock is gone, so writing out a large answer doesn't keep other requests
        // waiting. A raw body replaces the JSON envelope completely.
        if (raw) {
            response.status = status;
            response.set_header("Cache-Control", "no-store");
            for (const auto& [name, value] : raw->headers)
                response.set_header(name, value);
            response.set_content(std::move(raw->bytes), raw->contentType);
            return;
        }
        writeJson(response, status, body);
    } catch (const ApiError& error) {
        // An ApiError carries text meant for the client. Any other exception is printed with its
        // own text for the operator, and the client gets only the general message.
        writeError(response, error);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s %s failed: %s\n", request.method.c_str(), request.path.c_str(),
                     error.what());
        writeError(response, ApiError(500, "server_error", kServerProblem));
    }
}

// Must run with the database locked, as handleApi does. The checks go from the token to the
// account: a bearer token is present, known, not revoked and not expired, the user is active, and
// a pending code is allowed on this route.
Caller Service::authenticate(const httplib::Request& request, Access access) {
    const std::string header = request.get_header_value("Authorization");
    // The scheme is compared without regard to case. A header shorter than seven characters gives
    // a shorter piece, which simply doesn't match.
    if (!startsWith(lower(header.substr(0, 7)), "bearer "))
        throw unauthenticated("Please sign in to continue.");
    std::string token = header.substr(7);
    while (!token.empty() && token.front() == ' ')
        token.erase(token.begin());
    while (!token.empty() && token.back() == ' ')
        token.pop_back();
    if (token.empty())
        throw unauthenticated("Please sign in to continue.");

    Statement st = db.prepare(R"(
        SELECT t.id, t.user_id, t.expires_at, t.revoked_at IS NOT NULL, t.awaiting_code,
               t.profile_guardian_id, u.status, t.last_used_at, COALESCE(u.last_seen_at, '')
        FROM tokens t JOIN users u ON u.id = t.user_id WHERE t.token_hash = ?)");
    // The table is searched by the token's digest, so the token itself isn't part of the query.
    // Unknown and revoked tokens get the same message.
    st.bind(tokenDigest(token));
    if (!st.step() || st.integer(3) != 0)
        throw unauthenticated("You have been signed out. Please sign in again.");
    const std::string now = nowText();
    // Times are compared as text, which works only while both sides have the same fixed-width
    // form. A token that expires exactly now counts as expired.
    if (st.text(2) <= now)
        throw unauthenticated("Your sign-in has expired. Please sign in again.");
    if (st.text(6) != "active")
        throw unauthenticated(
            "This account has been suspended. Contact support if you think this is a mistake.");

    Caller caller;
    caller.tokenId = st.integer(0);
    caller.userId = st.integer(1);
    caller.awaitingCode = st.integer(4) != 0;
    caller.profileGuardianId = st.optInteger(5);
    const std::string lastUsed = st.text(7), lastSeen = st.text(8);
    // The values are copied out above, so the query can be closed before the updates below touch
    // the same tables.
    st.finish();
    // A token still waiting for its code opens only the routes that ask for
    // SignedInOrAwaitingCode; the others answer 403.
    if (caller.awaitingCode && access != Access::SignedInOrAwaitingCode)
        throw ApiError(403, "mfa_required",
                       "Enter the 6-digit code from your authenticator app to finish signing in.");

    // Written once a minute at most: a busy client need not write on every request.
    const std::string aMinuteAgo = isoTime(clock.now() - std::chrono::minutes(1));
    // At 10:05:30 the limit is 10:04:30: a token last used at 10:05:00 is left alone, one from
    // 10:03:00 is written. Token and user are checked apart, since one user can have several
    // tokens.
    if (lastUsed < aMinuteAgo)
        db.run("UPDATE tokens SET last_used_at = ? WHERE id = ?", now, caller.tokenId);
    if (lastSeen < aMinuteAgo)
        db.run("UPDATE users SET last_seen_at = ? WHERE id = ?", now, caller.userId);
    return caller;
}

// Brings query, form, multipart and JSON input into one body, so that handlers read their values
// in one way. Values from a query or form arrive as strings, while JSON keeps its types.
void Service::readBody(Call& call) {
    const httplib::Request& request = call.http;
    if (request.method == "GET") {
        // The first value wins when a key is repeated: page=1&page=2 gives "1".
        for (const auto& [key, value] : request.params)
            if (!call.body.contains(key))
                call.body[key] = value;
        return;
    }
    const std::string type = lower(request.get_header_value("Content-Type"));
    if (request.is_multipart_form_data()) {
        // Parts with a filename are uploads and stay out of the body; they remain available in the
        // request.
        for (const auto& [name, part] : request.files)
            if (part.filename.empty() && !call.body.contains(name))
                call.body[name] = part.content;
        return;
    }
    if (startsWith(type, "application/x-www-form-urlencoded")) {
        for (const auto& [key, value] : request.params)
            if (!call.body.contains(key))
                call.body[key] = value;
        return;
    }
    // A body of nothing but white space counts as none, so a POST without input isn't refused as
    // unreadable JSON. Any other content type is read as JSON below.
    if (request.body.find_first_not_of(" \t\r\n") == std::string::npos)
        return;
    call.body = jsonBody(request);
}

// Puts a lesson a given number of seconds from now into a learner's class. A negative number gives
// one that has already begun.
Json Service::placeLiveClass(const std::string& email, const Body& body) {
    if (!body.contains("starts_in_seconds") || !body["starts_in_seconds"].is_number_integer())
        throw ApiError(422, "invalid", "Give starts_in_seconds as a whole number.");
    const int64_t startsIn = body["starts_in_seconds"].get<int64_t>();
    const std::string title = body.contains("title") && body["title"].is_string()
                                  ? body["title"].get<std::string>()
                                  : "Extra lesson";
    // Kept between 5 and 240 minutes: 1 becomes 5 and 600 becomes 240. A missing or fractional
    // length gives 40.
    const int64_t minutes = body.contains("duration_minutes") && body["duration_minutes"].is_number_integer()
                                ? std::clamp<int64_t>(body["duration_minutes"].get<int64_t>(), 5, 240)
                                : 40;
    // handleControl doesn't hold the database, so the lock is taken here, after the input has been
    // checked.
    DatabaseLock lock(db.mutex());
    // The learner's first class at an approved school, and that class's teacher as the host.
    Statement st = db.prepare(R"(
        SELECT c.id, i.slug, (SELECT t.user_id FROM teaching t WHERE t.class_id = c.id ORDER BY t.rowid LIMIT 1)
        FROM users u JOIN enrolments e ON e.user_id = u.id JOIN classes c ON c.id = e.class_id
        JOIN institutions i ON i.id = c.institution_id
        WHERE u.email = ? AND i.status = 'approved' ORDER BY e.rowid LIMIT 1)");
    st.bind(email);
    if (!st.step())
        throw notFound("There is no learner " + email + " in a class.");
    const int64_t classId = st.integer(0);
    const std::string slug = st.text(1);
    // A class without a teacher gives an empty host, and the lesson is still placed.
    const std::optional<int64_t> host = st.optInteger(2);
    st.finish();
    // Uses the service's own clock, so the start fits the shifted time the rest of the service
    // sees.
    const TimePoint start = clock.now() + std::chrono::seconds(startsIn);
    db.run(
        R"(INSERT INTO live_classes (class_id, title, starts_at, ends_at, duration_minutes, host_id, cancelled)
              VALUES (?, ?, ?, ?, ?, ?, 0))",
        classId, title, isoTime(start), isoTime(start + std::chrono::minutes(minutes)), minutes, host);
    return {{"id", db.lastId()}, {"school_slug", slug}, {"starts_at", isoTime(start)}};
}

void Service::handleControl(const httplib::Request& request, httplib::Response& response) {
    // The test controls exist only when asked for, and only for this computer.
    if (!options_.allowFaults || !isLoopback(request.remote_addr)) {
        writeError(response, notFound("We could not find that."));
        return;
    }
    try {
        // An empty body stands for an empty object, which lets GET and clear requests come without
        // JSON.
        const Body body = request.body.empty() ? Body::object() : jsonBody(request);
        // A missing key and a value of the wrong type both give the fallback; the checks that
        // follow decide whether that is acceptable.
        auto integer = [&](const char* key, int fallback) {
            return body.contains(key) && body[key].is_number() ? body[key].get<int>() : fallback;
        };
        auto text = [&](const char* key) {
            return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
        };

        if (request.path == "/_demo/faults" && request.method == "POST") {
            const std::string path = text("path");
            if (path.empty())
                throw ApiError(422, "invalid", "Give the path to script.",
                               {{"path", "Give the path to script."}});
            Fault fault;
            fault.method = text("method");
            for (char& c : fault.method)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            fault.status = integer("status", 0);
            fault.body = text("body");
            fault.contentType = text("content_type");
            // A negative delay becomes 0 here, before the check for a fault that does nothing, so
            // a delay of -5 on its own is refused. The number of times is at least 1 in the same
            // way.
            fault.delayMs = std::max(0, integer("delay_ms", 0));
            fault.drop = body.value("drop", false);
            fault.times = std::max(1, integer("times", 1));
            if (fault.status == 0 && fault.delayMs == 0 && !fault.drop)
                throw ApiError(422, "invalid", "Give a status, a delay or drop.");
            faults_.add(path, fault);
            writeJson(response, 200, {{"data", {{"pending", faults_.pending()}}}});
        } else if (request.path == "/_demo/faults" && request.method == "GET") {
            writeJson(response, 200, {{"data", {{"pending", faults_.pending()}}}});
        } else if (request.path == "/_demo/faults/clear" && request.method == "POST") {
            faults_.clear();
            writeJson(response, 200, {{"data", {{"pending", Json::array()}}}});
        } else if (request.path == "/_demo/live-classes" && request.method == "POST") {
            writeJson(response, 200, {{"data", placeLiveClass(text("email"), body)}});
        } else if (request.path == "/_demo/clock") {
            // GET and POST share the answer below; a POST shifts the clock first, so its answer
            // already shows the new time.
            if (request.method == "POST") {
                if (!body.contains("shift_seconds") || !body["shift_seconds"].is_number_integer())
                    throw ApiError(422, "invalid", "Give shift_seconds as a whole number.");
                clock.shift(body["shift_seconds"].get<int64_t>());
            }
            writeJson(response, 200,
                      {{"data", {{"now", isoTime(clock.now())}, {"shift_seconds", clock.shifted()}}}});
        } else {
            // Thrown inside the try block, so an unknown control path gets the same error form as
            // the rest.
            throw notFound("We could not find that.");
        }
    } catch (const ApiError& error) {
        writeError(response, error);
    }
}

} // namespace demo
