#pragma once
// Starts orlavi-demo on a free loopback port with a fresh database in a
// temporary folder, and talks JSON to it.
//
//   DemoService demo({"--allow-faults"});
//   QVERIFY2(demo.start(), demo.problem());
//   auto answer = demo.post("/auth/login", {{"email", "ada@orlavi.test"}, {"password", "learner-2025"}});
//   QCOMPARE(answer.status, 200);

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

using Json = nlohmann::ordered_json;

// QCOMPARE for decoded JSON, showing both values when they differ.
#define JSON_COMPARE(actual, expected)                                                                       \
    do {                                                                                                     \
        const Json actual_ = (actual);                                                                       \
        const Json expected_ = (expected);                                                                   \
        QVERIFY2(actual_ == expected_, (actual_.dump() + " is not " + expected_.dump()).c_str());            \
    } while (false)

struct Answer {
    int status = 0; // 0: no answer came
    Json body;      // null when the body was not JSON
    std::string raw;

    // A copy, so that `for (x : demo.get(...).data())` holds no reference into a temporary.
    Json data() const;
    std::string errorCode() const;
    // The keys of error.fields, in order, joined by ",".
    std::string fieldKeys() const;
};

// An answer's status and body, for a failure message.
inline QByteArray answerText(const Answer& answer) {
    return QByteArray::fromStdString(std::to_string(answer.status) + " " + answer.raw);
}

class DemoService {
public:
    // `caFile`: the authority the client trusts when the service serves HTTPS.
    explicit DemoService(QStringList extraArguments = {}, std::string caFile = {});
    ~DemoService();

    bool start();
    // Stops the service and starts it again on the same database, keeping its data.
    bool restart();
    const char* problem() const { return problem_.constData(); }
    int port() const { return port_; }
    QString databasePath() const;
    QString folder() const { return folder_.path(); }
    // Requests that leave the rest of the test alone: on a connection of their own.
    std::unique_ptr<httplib::Client> newClient() const;

    Answer get(const std::string& path, const std::string& token = "");
    Answer post(const std::string& path, const Json& body = Json::object(), const std::string& token = "");
    Answer postForm(const std::string& path, const httplib::MultipartFormDataItems& items,
                    const std::string& token = "");
    // POST to the test controls under /_demo/.
    Answer control(const std::string& path, const Json& body = Json::object());

    // Signs in and returns the token; "" when that failed.
    std::string signIn(const std::string& email, const std::string& password,
                       const std::string& deviceName = "TEST-PC");
    // The current two-step code of an account, from `orlavi-demo totp`.
    std::string totp(const std::string& email);
    void shiftClock(long long seconds);

private:
    bool launch(bool reset);
    void stop();
    Answer answerOf(const httplib::Result& result);
    httplib::Headers headers(const std::string& token) const;

    QStringList extraArguments_;
    std::string caFile_;
    std::string scheme_;
    QTemporaryDir folder_;
    QProcess process_;
    int port_ = 0;
    QByteArray problem_;
    std::unique_ptr<httplib::Client> client_;
};

// A certificate authority and a server certificate for 127.0.0.1 and localhost,
// made afresh: ca.pem, server.pem and server-key.pem in `folder`.
bool writeTestCertificates(const QString& folder, QByteArray& problem);

// The standard sign-in body the app sends.
Json loginBody(const std::string& email, const std::string& password,
               const std::string& deviceName = "TEST-PC");
