#pragma once
// A signed-in Session for the shell's tests: fake platform services, a scripted
// service and the user record given.

#include "api/api.h"
#include "session/session.h"
#include "support/fake_platform.h"
#include "support/scripted_server.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

struct SignedIn {
    FakePlatform platform;
    ScriptedServer server;
    std::unique_ptr<Session> session;

    explicit SignedIn(const Json& user) {
        using namespace std::chrono_literals;
        session = std::make_unique<Session>(new Api(new QNetworkAccessManager, server.url(), 3s));
        QCoro::waitFor(session->adopt(QStringLiteral("user-token"), Record(user)));
    }

    // A new record for the same session, as a refreshed /me gives it.
    void replaceUser(const Json& user) { QCoro::waitFor(session->adopt(QStringLiteral("user-token"), Record(user))); }
};

// An institution item of the user record.
inline Json institution(const char* slug, const char* name, Json permissions, const char* type = "school",
                        const char* status = "approved") {
    return Json{{"type", type}, {"status", status}, {"slug", slug}, {"name", name}, {"permissions", permissions}};
}
