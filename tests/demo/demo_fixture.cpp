#include "demo_fixture.h"

#include <QDir>

#include <csignal>
#include <sys/prctl.h>

Json Answer::data() const {
    return body.is_object() && body.contains("data") ? body["data"] : Json();
}

std::string Answer::errorCode() const {
    if (!body.is_object() || !body.contains("error"))
        return "";
    return body["error"].value("code", "");
}

std::string Answer::fieldKeys() const {
    std::string keys;
    if (!body.is_object() || !body.contains("error") || !body["error"].contains("fields"))
        return keys;
    for (const auto& [key, value] : body["error"]["fields"].items())
        keys += (keys.empty() ? "" : ",") + key;
    return keys;
}

Json loginBody(const std::string& email, const std::string& password, const std::string& deviceName) {
    return {{"email", email},
            {"password", password},
            {"device_name", deviceName},
            {"platform", "macos"},
            {"app_version", "2.1.0"}};
}

DemoService::DemoService(QStringList extraArguments)
    : extraArguments_(std::move(extraArguments)) {}

DemoService::~DemoService() {
    stop();
}

void DemoService::stop() {
    client_.reset();
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }
}

QString DemoService::databasePath() const {
    return QDir(folder_.path()).filePath(QStringLiteral("demo.db"));
}

bool DemoService::start() {
    return launch(true);
}

bool DemoService::restart() {
    stop();
    return launch(false);
}

bool DemoService::launch(bool reset) {
    if (!folder_.isValid()) {
        problem_ = "no temporary folder";
        return false;
    }
    QStringList arguments = {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                             databasePath()};
    if (reset)
        arguments << QStringLiteral("--reset");
    arguments += extraArguments_;
    // A test program that crashes takes its service with it.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(QStringLiteral(ORLAVI_DEMO_PROGRAM), arguments);
    if (!process_.waitForStarted(10000)) {
        problem_ = "orlavi-demo did not start: " + process_.errorString().toUtf8();
        return false;
    }
    QByteArray line;
    while (!line.contains('\n')) {
        if (!process_.waitForReadyRead(30000)) {
            problem_ = "orlavi-demo said nothing within 30 seconds";
            return false;
        }
        line += process_.readAllStandardOutput();
    }
    const QByteArray prefix = "listening on http://127.0.0.1:";
    if (!line.startsWith(prefix)) {
        problem_ = "unexpected first line: " + line;
        return false;
    }
    port_ = line.mid(prefix.size()).trimmed().toInt();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(30, 0);
    client_->set_keep_alive(true);
    return port_ > 0;
}

httplib::Headers DemoService::headers(const std::string& token) const {
    httplib::Headers h = {{"Accept", "application/json"}, {"X-ORLAVI-App", "windows/2.1.0"}};
    if (!token.empty())
        h.emplace("Authorization", "Bearer " + token);
    return h;
}

Answer DemoService::answerOf(const httplib::Result& result) {
    Answer answer;
    if (!result)
        return answer;
    answer.status = result->status;
    answer.raw = result->body;
    answer.body = Json::parse(result->body, nullptr, false);
    if (answer.body.is_discarded())
        answer.body = nullptr;
    return answer;
}

Answer DemoService::get(const std::string& path, const std::string& token) {
    return answerOf(client_->Get(("/api/v1" + path).c_str(), headers(token)));
}

Answer DemoService::post(const std::string& path, const Json& body, const std::string& token) {
    return answerOf(
        client_->Post(("/api/v1" + path).c_str(), headers(token), body.dump(), "application/json"));
}

Answer DemoService::postForm(const std::string& path, const httplib::MultipartFormDataItems& items,
                             const std::string& token) {
    return answerOf(client_->Post(("/api/v1" + path).c_str(), headers(token), items));
}

Answer DemoService::control(const std::string& path, const Json& body) {
    return answerOf(client_->Post(("/_demo" + path).c_str(), body.dump(), "application/json"));
}

std::string DemoService::signIn(const std::string& email, const std::string& password,
                                const std::string& deviceName) {
    const Answer answer = post("/auth/login", loginBody(email, password, deviceName));
    if (answer.status != 200)
        return "";
    return answer.data().value("token", "");
}

std::string DemoService::totp(const std::string& email) {
    QProcess tool;
    tool.start(QStringLiteral(ORLAVI_DEMO_PROGRAM), {QStringLiteral("totp"), QString::fromStdString(email),
                                                     QStringLiteral("--db"), databasePath()});
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return "";
    return tool.readAllStandardOutput().trimmed().toStdString();
}

void DemoService::shiftClock(long long seconds) {
    control("/clock", {{"shift_seconds", seconds}});
}
