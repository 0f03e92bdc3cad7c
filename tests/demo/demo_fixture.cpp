/*
 * Runs the orlavi-demo program as a child process and turns HTTP exchanges with it into Answer
 * values that tests can compare. start and restart both go through launch, which waits for the
 * program's first line, takes the scheme and port from it and only then makes the shared client.
 * get, post, postForm and control use that client, so they need a successful start first, and
 * their replies pass through answerOf. Separately, it makes a short-lived authority and a server
 * certificate signed by it, for a service that speaks HTTPS.
 */
#include "demo_fixture.h"

#include <QDir>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <csignal>
#include <sys/prctl.h>

Json Answer::data() const {
    // The key is checked first because reading a missing key of a const JSON object is not
    // allowed. A body without "data" gives null.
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
    // The JSON type keeps insertion order, so the keys come out as the service sent them: fields
    // "email" and "password" give "email,password".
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

DemoService::DemoService(QStringList extraArguments, std::string caFile)
    : extraArguments_(std::move(extraArguments))
    , caFile_(std::move(caFile)) {}

DemoService::~DemoService() {
    stop();
}

void DemoService::stop() {
    // The client goes first, which closes its kept-alive connection before the service is told to
    // end.
    client_.reset();
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        // A polite end gets five seconds before the process is killed. The second wait collects a
        // killed process, and returns at once when it has already finished.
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
    // The old process must be gone before a new one opens the same database file. The new one may
    // get another port, so launch also makes a new client.
    stop();
    return launch(false);
}

bool DemoService::launch(bool reset) {
    if (!folder_.isValid()) {
        problem_ = "no temporary folder";
        return false;
    }
    // Port 0 lets the system pick a free port, so test programs can run side by side; the real
    // number comes back in the first line of output.
    QStringList arguments = {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                             databasePath()};
    if (reset)
        arguments << QStringLiteral("--reset");
    arguments += extraArguments_;
    // A test program that crashes takes its service with it.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // Errors are discarded, so only standard output, with the line awaited below, has to be read.
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(QStringLiteral(ORLAVI_DEMO_PROGRAM), arguments);
    if (!process_.waitForStarted(10000)) {
        problem_ = "orlavi-demo did not start: " + process_.errorString().toUtf8();
        return false;
    }
    QByteArray line;
    // The line may arrive in pieces, so output is collected until a newline is in it. The 30
    // seconds apply to each wait, not to the whole loop.
    while (!line.contains('\n')) {
        if (!process_.waitForReadyRead(30000)) {
            problem_ = "orlavi-demo said nothing within 30 seconds";
            return false;
        }
        line += process_.readAllStandardOutput();
    }
    // The pattern is tied to the start but not to the end, so output that arrived together with
    // the first line does no harm.
    const QRegularExpression listening(QStringLiteral(R"(^listening on (https?)://127\.0\.0\.1:(\d+)\n)"));
    const auto match = listening.match(QString::fromUtf8(line));
    if (!match.hasMatch()) {
        problem_ = "unexpected first line: " + line;
        return false;
    }
    scheme_ = match.captured(1).toStdString();
    port_ = match.captured(2).toInt();
    client_ = newClient();
    return port_ > 0;
}

std::unique_ptr<httplib::Client> DemoService::newClient() const {
    auto client = std::make_unique<httplib::Client>(scheme_ + "://127.0.0.1:" + std::to_string(port_));
    if (scheme_ == "https") {
        // The test authority is in no system store, so its file must be given for verification to
        // succeed.
        client->set_ca_cert_path(caFile_.c_str());
        client->enable_server_certificate_verification(true);
    }
    client->set_read_timeout(30, 0);
    client->set_keep_alive(true);
    return client;
}

httplib::Headers DemoService::headers(const std::string& token) const {
    httplib::Headers h = {{"Accept", "application/json"}, {"X-ORLAVI-App", "windows/2.1.0"}};
    if (!token.empty())
        h.emplace("Authorization", "Bearer " + token);
    return h;
}

Answer DemoService::answerOf(const httplib::Result& result) {
    Answer answer;
    // No result means that no HTTP answer came; the status stays 0, which no real answer has.
    if (!result)
        return answer;
    answer.status = result->status;
    answer.raw = result->body;
    // Parsing without exceptions marks bad input as discarded, and that is turned into null below.
    // A PDF or an HTML page thus gives a null body, with its bytes still in raw.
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
    // The controls lie outside /api/v1 and are sent without a token or the app's headers.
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
    // A second process of the same program reads the account from the running service's database
    // file. The output is trimmed because a newline would otherwise become part of the code.
    tool.start(QStringLiteral(ORLAVI_DEMO_PROGRAM), {QStringLiteral("totp"), QString::fromStdString(email),
                                                     QStringLiteral("--db"), databasePath()});
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return "";
    return tool.readAllStandardOutput().trimmed().toStdString();
}

void DemoService::shiftClock(long long seconds) {
    control("/clock", {{"shift_seconds", seconds}});
}

namespace {

// Owns both objects and frees them on every way out, also when making them stopped halfway;
// OpenSSL accepts null here. Pass it by reference: a copy would free the same objects twice.
struct Certificate {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~Certificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // The certificate takes a copy of the extension, so the one made here is freed whether or not
    // it was added.
    const bool added = extension && X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for `name`, signed by `issuer` (itself when null).
bool makeCertificate(Certificate& made, const char* name, const Certificate* issuer, long serial) {
    made.key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    made.cert = X509_new();
    if (!made.key || !made.cert)
        return false;
    // For the authority the signer is the certificate being made. Its subject must therefore be
    // set before it is copied as the issuer's name.
    X509* signer = issuer ? issuer->cert : made.cert;
    // Versions count from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(made.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made.cert), serial);
    // Valid from an hour ago until a day from now, so a small difference between clocks does not
    // make it invalid.
    X509_gmtime_adj(X509_getm_notBefore(made.cert), -60 * 60);
    X509_gmtime_adj(X509_getm_notAfter(made.cert), 24 * 60 * 60);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(made.cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(made.cert, X509_get_subject_name(signer));
    X509_set_pubkey(made.cert, made.key);
    const bool extensions =
        issuer ? addExtension(made.cert, signer, NID_basic_constraints, "critical,CA:FALSE") &&
                     addExtension(made.cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
                     addExtension(made.cert, signer, NID_ext_key_usage, "serverAuth")
               : addExtension(made.cert, signer, NID_basic_constraints, "critical,CA:TRUE") &&
                     addExtension(made.cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    // "hash" is computed from the public key, so the key must already be set. Signing comes last
    // because the signature covers everything before it; it returns the signature's length, or 0
    // on failure.
    return extensions && addExtension(made.cert, signer, NID_subject_key_identifier, "hash") &&
           X509_sign(made.cert, issuer ? issuer->key : made.key, EVP_sha256()) > 0;
}

bool writePem(const QString& path, X509* cert, EVP_PKEY* key) {
    BIO* file = BIO_new_file(path.toLocal8Bit().constData(), "w");
    if (!file)
        return false;
    // Writes the certificate when there is one, otherwise the key, without a passphrase.
    const bool written =
        cert ? PEM_write_bio_X509(file, cert) == 1
             : PEM_write_bio_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    BIO_free(file);
    return written;
}

} // namespace

bool writeTestCertificates(const QString& folder, QByteArray& problem) {
    Certificate authority, server;
    // The authority comes first because its key signs the server's certificate. That key is never
    // written out, so nothing more can be signed with it once this function returns.
    if (!makeCertificate(authority, "ORLAVI test authority", nullptr, 1) ||
        !makeCertificate(server, "127.0.0.1", &authority, 2)) {
        problem = "could not make the test certificates";
        return false;
    }
    const QDir dir(folder);
    if (!writePem(dir.filePath(QStringLiteral("ca.pem")), authority.cert, nullptr) ||
        !writePem(dir.filePath(QStringLiteral("server.pem")), server.cert, nullptr) ||
        !writePem(dir.filePath(QStringLiteral("server-key.pem")), nullptr, server.key)) {
        problem = "could not write the test certificates";
        return false;
    }
    return true;
}
