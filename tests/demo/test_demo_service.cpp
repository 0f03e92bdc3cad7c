// orlavi-demo's own behaviour over HTTP: sign-in, the two-step code, tokens that
// end, child profiles, devices, registration, the test controls and the command line.

#include "demo_fixture.h"
#include "runner/test_registry.h"

#include "body.h"
#include "database.h"
#include "fair_mutex.h"
#include "secret_box.h"
#include "secrets.h"
#include "sign_in_throttle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// A day in seconds, 86,400, the unit in which the service's clock is shifted.
constexpr long long kDay = 24 * 60 * 60;

// An account's two-step secret, opened with the key file beside the database.
std::string totpSecretOf(const DemoService& demo, const std::string& email) {
    // An e-mail that is not in the table and a secret that this key does not open both give an
    // empty text, so callers need no error handling of their own.
    demo::Database db(demo.databasePath().toStdString(), true);
    demo::Statement st = db.prepare("SELECT totp_secret FROM users WHERE email = ?");
    st.bind(email);
    if (!st.step())
        return "";
    const demo::SecretBox box =
        demo::SecretBox::load(demo::SecretBox::keyPathFor(demo.databasePath().toStdString()));
    return box.open(st.text(0)).value_or("");
}

// A JSON text nested `depth` levels deep: [[[...]]] or {"a":{"a":...}}.
std::string nested(int depth, bool objects, const std::string& inside = "1") {
    // nested(2, false) gives [[1]] and nested(2, true) gives {"a":{"a":1}}. The text is built in
    // loops, so hundreds of thousands of levels cost the test no stack.
    std::string text;
    // Six bytes a level are enough for both shapes: an object level opens with five characters and
    // closes with one.
    text.reserve(size_t(depth) * 6 + inside.size());
    for (int i = 0; i < depth; ++i)
        text += objects ? "{\"a\":" : "[";
    text += inside;
    for (int i = 0; i < depth; ++i)
        text += objects ? '}' : ']';
    return text;
}

// An object with `count` keys, written as briefly as it can be.
std::string wide(int count) {
    // wide(3) gives {"0":0,"1":0,"2":0}. The keys are the counter in hexadecimal, so they are
    // short and no two are alike.
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        // The longest piece is a comma, two quotes, eight hexadecimal digits, a colon, a zero and
        // the closing null byte: 14 of the 16 bytes.
        char key[16];
        std::snprintf(key, sizeof key, "%s\"%x\":0", i ? "," : "", unsigned(i));
        text += key;
    }
    return text + "}";
}

// A TCP connection to the service that the test drives by hand.
class RawConnection {
public:
    // Connects to the service on this machine's loopback address. A failed attempt leaves fd_ at
    // -1, which connected() reports and which makes send() return false.
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // The object owns the socket and closes it. A copy would close the same descriptor a second
    // time, so keep these objects in place or behind a pointer.
    ~RawConnection() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    // MSG_NOSIGNAL makes writing to a closed connection return an error; the default is a SIGPIPE
    // signal, which would end the test program. A write that takes only part of the bytes counts
    // as failed.
    bool send(const std::string& bytes) {
        return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Whether the service has closed the connection (without waiting).
    bool closedByPeer() {
        char byte;
        // Looks at one byte without taking it out, so a later receive() still gets it. A result of
        // 0 is an orderly close; "try again" means open but quiet; other errors, such as a reset,
        // count as closed.
        const ssize_t got = ::recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // Reads whatever the service sent (waits up to a few seconds for it).
    std::string receive() {
        // The five-second limit stays set on the socket after this call.
        timeval wait{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[4096];
        // One read of up to 4096 bytes, which may be just the first part of an answer. That is
        // enough to check a status line, but not to read a whole body.
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        // A timeout, a closed connection and an error all come back as an empty text.
        return got > 0 ? std::string(buffer, size_t(got)) : std::string();
    }

private:
    // -1 stands for no open connection.
    int fd_ = -1;
};

// Pieces of hand-written sign-in bodies, outside the test class: Qt's moc
// miscounts the unpaired brackets of raw strings inside it.
const std::string kEmailIs = R"({"email":)";
// Put around a value, the two pieces make a whole sign-in form: kEmailIs + "1" + kPasswordEnd is
// {"email":1,"password":"not-it-2025"}. Only the value in the middle differs from a sound body.
const std::string kPasswordEnd = R"(,"password":"not-it-2025"})";

// Argon2id cost written in a hash ("m=16384,t=2,p=1").
std::string costOf(const std::string& hash) {
    // The hash is split at its dollar signs. It begins with one, so part 0 is empty, part 1 the
    // algorithm, part 2 the version and part 3 the cost. A text with fewer parts is returned
    // whole, so it shows up in a failed comparison.
    const QStringList parts = QString::fromStdString(hash).split(QLatin1Char('$'));
    return parts.size() > 3 ? parts[3].toStdString() : hash;
}
} // namespace

// Most tests share one service, started with the flag that allows faults and clock shifts, and its
// accounts and sign-ins pile up from test to test. Tests that use up a limit on guesses, edit the
// database, touch the key file or restart the service start one of their own, so the shared one
// stays usable.
class TestDemoService : public QObject {
    Q_OBJECT

    DemoService demo_{{QStringLiteral("--allow-faults")}};

    // The id of the first child of the parent whose name matches.
    long long childId(const std::string& parentToken, const std::string& name) {
        // Reads the parent's list afresh on each call; 0 means that no child has that name.
        for (const Json& child : demo_.get("/children", parentToken).data())
            if (child["name"] == name)
                return child["id"].get<long long>();
        return 0;
    }

private slots:
    void initTestCase() { QVERIFY2(demo_.start(), demo_.problem()); }

    void signIn_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("needsCode");
        QTest::newRow("right password") << "ada@orlavi.test"
                                        << "learner-2025" << 200 << ""
                                        << "" << false;
        // Spaces around the e-mail and its capitals are ignored. The password gets no such
        // treatment, as the row with the trailing space shows.
        QTest::newRow("e-mail with spaces and capitals") << "  Ada@ORLAVI.test "
                                                         << "learner-2025" << 200 << ""
                                                         << "" << false;
        QTest::newRow("wrong password") << "ada@orlavi.test"
                                        << "learner-2024" << 401 << "invalid_credentials"
                                        << "" << false;
        QTest::newRow("password with a trailing space") << "ada@orlavi.test"
                                                        << "learner-2025 " << 401 << "invalid_credentials"
                                                        << "" << false;
        // An unknown e-mail gets the same status and code as a wrong password.
        QTest::newRow("unknown e-mail") << "nobody@orlavi.test"
                                        << "learner-2025" << 401 << "invalid_credentials"
                                        << "" << false;
        QTest::newRow("suspended account") << "segun@orlavi.test"
                                           << "suspended-2025" << 403 << "account_suspended"
                                           << "" << false;
        // fieldKeys() names the faulty fields joined with commas; both empty fields are reported
        // in one answer.
        QTest::newRow("nothing typed") << ""
                                       << "" << 422 << "invalid"
                                       << "email,password" << false;
        QTest::newRow("no password") << "ada@orlavi.test"
                                     << "" << 422 << "invalid"
                                     << "password" << false;
        // A right password on a two-step account still answers 200. The difference lies in the
        // data: a code is wanted and the user is held back.
        QTest::newRow("two-step account") << "tunde@orlavi.test"
                                          << "super-admin-2025" << 200 << ""
                                          << "" << true;
    }
    void signIn() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, fields);
        QFETCH(bool, needsCode);
        const Answer answer =
            demo_.post("/auth/login", loginBody(email.toStdString(), password.toStdString()));
        QVERIFY2(answer.status == status, answerText(answer));
        QCOMPARE(QString::fromStdString(answer.errorCode()), code);
        QCOMPARE(QString::fromStdString(answer.fieldKeys()), fields);
        // A refusal must also carry a message for people to read, whatever its code.
        if (status != 200) {
            QVERIFY(!answer.body["error"]["message"].get<std::string>().empty());
            return;
        }
        QVERIFY(!answer.data()["token"].get<std::string>().empty());
        QCOMPARE(answer.data()["mfa_required"].get<bool>(), needsCode);
        // The user record is null exactly when a code is still needed, so a password alone shows
        // nothing of the account.
        QCOMPARE(answer.data()["user"].is_null(), needsCode);
    }

    // Compares the two messages with each other and not with a fixed text, so the wording may
    // change as long as both cases change together.
    void wrongPasswordAndUnknownEmailSaySameThing() {
        const Answer wrong = demo_.post("/auth/login", loginBody("ada@orlavi.test", "not-it-2025"));
        const Answer unknown = demo_.post("/auth/login", loginBody("nobody@orlavi.test", "not-it-2025"));
        JSON_COMPARE(wrong.body["error"]["message"], unknown.body["error"]["message"]);
    }

    void userRecordHasEveryKeyTheAppReads() {
        const std::string token = demo_.signIn("ada@orlavi.test", "learner-2025");
        const Json me = demo_.get("/me", token).data();
        for (const char* key :
             {"id", "name", "email", "guardian_name", "acting_child_profile", "personal_permissions",
              "platform_permissions", "roles", "unread_notifications", "institutions"})
            QVERIFY2(me.contains(key), key);
        QCOMPARE(me["institutions"].size(), 2u);
        for (const Json& school : me["institutions"]) {
            for (const char* key : {"type", "status", "slug", "name", "permissions", "role_names"})
                QVERIFY2(school.contains(key), key);
            // The whole list is compared: a learner's rights in each school are this one and no
            // other.
            JSON_COMPARE(school["permissions"], Json({"inst.learning"}));
        }
    }

    void everyAccountInTheTableSignsIn_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QFile file(QStringLiteral(ORLAVI_DEMO_ACCOUNTS));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRegularExpression row(QStringLiteral(R"(^([\w.]+@[\w.]+)\s+(\S+))"));
        int rows = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const auto match = row.match(QString::fromUtf8(line));
            if (match.hasMatch()) {
                QTest::newRow(qPrintable(match.captured(1))) << match.captured(1) << match.captured(2);
                ++rows;
            }
        }
        // If the layout of the table changed so that the pattern no longer fits, there would be
        // few rows or none. This turns that into a failure.
        QVERIFY(rows >= 12);
    }
    void everyAccountInTheTableSignsIn() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        const Answer answer =
            demo_.post("/auth/login", loginBody(email.toStdString(), password.toStdString()));
        // One account is suspended on purpose, so its listed password must be refused. The others
        // answer 200, and for a two-step account that is the answer before the code.
        if (email.startsWith(QStringLiteral("segun")))
            QCOMPARE(answer.errorCode(), std::string("account_suspended"));
        else
            QVERIFY2(answer.status == 200, answerText(answer));
    }

    void twoStepCodesFollowTheStandard_data() {
        // The SHA-1 reference values of RFC 6238, last six digits.
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("code");
        QTest::newRow("59") << qint64(59) << "287082";
        QTest::newRow("1111111109") << qint64(1111111109) << "081804";
        QTest::newRow("1111111111") << qint64(1111111111) << "050471";
        QTest::newRow("1234567890") << qint64(1234567890) << "005924";
        QTest::newRow("2000000000") << qint64(2000000000) << "279037";
        QTest::newRow("20000000000") << qint64(20000000000) << "353130";
    }
    void twoStepCodesFollowTheStandard() {
        QFETCH(qint64, time);
        QFETCH(QString, code);
        const char* secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"; // "12345678901234567890"
        QCOMPARE(QString::fromStdString(demo::totpCode(secret, time)), code);
        // Codes change every 30 seconds. For the time 59 the code is that of step 1; 59 + 30 = 89
        // lies in step 2, one step late, and is accepted, while 59 + 90 = 149 lies in step 4 and
        // is not.
        QVERIFY(demo::totpAccepts(secret, code.toStdString(), time + 30)); // one step late still counts
        QVERIFY(!demo::totpAccepts(secret, code.toStdString(), time + 90));
    }

    void twoStepSignIn() {
        const Answer login = demo_.post("/auth/login", loginBody("tunde@orlavi.test", "super-admin-2025"));
        QVERIFY(login.data()["mfa_required"].get<bool>());
        // This token exists before the code is given. The checks below show that it opens nothing
        // yet, and the last one that the same token works once the code is accepted.
        const std::string token = login.data()["token"];

        // Everything but the code and sign-out waits for the code.
        for (const char* path : {"/me", "/home", "/sessions", "/profiles", "/children"}) {
            const Answer answer = demo_.get(path, token);
            QVERIFY2(answer.status == 403 && answer.errorCode() == "mfa_required", path);
        }
        const Answer wrong = demo_.post("/auth/verify", {{"code", "000000"}}, token);
        QCOMPARE(wrong.status, 422);
        QCOMPARE(wrong.fieldKeys(), std::string("code"));
        // An empty code is reported on the same field as a wrong one.
        QCOMPARE(demo_.post("/auth/verify", {{"code", ""}}, token).fieldKeys(), std::string("code"));

        const std::string code = demo_.totp("tunde@orlavi.test");
        // Has to come before the code is cut in two: on a text shorter than three characters
        // substr(3) throws.
        QCOMPARE(code.size(), 6u);
        // The code is sent as two groups of three with a space between them, such as "123 456",
        // and must still be accepted.
        const Answer right =
            demo_.post("/auth/verify", {{"code", code.substr(0, 3) + " " + code.substr(3)}}, token);
        QVERIFY2(right.status == 200, answerText(right));
        const Json user = right.data()["user"];
        JSON_COMPARE(user["roles"], Json({"super_admin"}));
        // Each of these rights must be among those the account has; further ones are allowed,
        // unlike the roles above, which are compared as a whole.
        for (const char* right : {"admin.dashboard", "admin.institutions.review",
                                  "admin.professionals.review", "admin.users.view", "admin.audit.view"})
            QVERIFY2(std::find(user["platform_permissions"].begin(), user["platform_permissions"].end(),
                               Json(right)) != user["platform_permissions"].end(),
                     right);
        QCOMPARE(demo_.get("/me", token).status, 200);
    }

    // Signing out is allowed before the code is given, and it ends the token for good: even the
    // right code is then answered with 401.
    void signingOutWhileTheCodeIsAwaited() {
        const std::string token = demo_.signIn("tunde@orlavi.test", "super-admin-2025");
        JSON_COMPARE(demo_.post("/auth/logout", Json::object(), token).status, 200);
        QCOMPARE(demo_.post("/auth/verify", {{"code", demo_.totp("tunde@orlavi.test")}}, token).status, 401);
    }

    // An account without a two-step secret gives an empty text, not an error.
    void totpOfAnAccountWithoutTwoStep() { QCOMPARE(demo_.totp("ada@orlavi.test"), std::string()); }

    void tokensThatEnd_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("status");
        QTest::newRow("still good") << "nothing" << 200;
        QTest::newRow("signed out") << "logout" << 401;
        QTest::newRow("signed out from another device") << "revoke" << 401;
        // The two rows close in on the lifetime of a token from both sides: it holds after 29 days
        // and has ended after 31.
        QTest::newRow("29 days later") << "29 days" << 200;
        QTest::newRow("31 days later") << "31 days" << 401;
        QTest::newRow("no token") << "no token" << 401;
        QTest::newRow("a token nobody issued") << "made up" << 401;
    }
    void tokensThatEnd() {
        QFETCH(QString, how);
        QFETCH(int, status);
        std::string token = demo_.signIn("ada@orlavi.test", "learner-2025", "ENDING-PC");
        QVERIFY(!token.empty());
        long long shifted = 0;
        if (how == QLatin1String("logout")) {
            JSON_COMPARE(demo_.post("/auth/logout", Json::object(), token).status, 200);
        } else if (how == QLatin1String("revoke")) {
            // Ending a sign-in from another device needs a second sign-in of the same user, which
            // then picks the first one from the list by its device name.
            const std::string other = demo_.signIn("ada@orlavi.test", "learner-2025", "OTHER-PC");
            long long id = 0;
            for (const Json& s : demo_.get("/sessions", other).data())
                if (s["device_name"] == "ENDING-PC" && s["last_used_at"] >= s["signed_in_at"])
                    id = std::max(id, s["id"].get<long long>()); // the newest one: this row's
            QVERIFY(id > 0);
            JSON_COMPARE(
                demo_.post("/sessions/" + std::to_string(id) + "/revoke", Json::object(), other).status, 200);
            // The ended sign-in must also leave the list, besides losing its access.
            for (const Json& s : demo_.get("/sessions", other).data())
                QVERIFY(s["id"] != id);
        } else if (how.endsWith(QLatin1String("days"))) {
            // The number is taken from the row's own text: "29 days" gives 29 * 86,400 = 2,505,600
            // seconds.
            shifted = how.section(QLatin1Char(' '), 0, 0).toLongLong() * kDay;
            demo_.shiftClock(shifted);
        } else if (how == QLatin1String("no token")) {
            token.clear();
        } else if (how == QLatin1String("made up")) {
            token = "odt_" + std::string(43, 'A');
        }
        const Answer answer = demo_.get("/me", token);
        // The clock goes back before anything is checked. A failed check leaves the function at
        // once, and the shared service would then stay weeks ahead for the tests that follow. In
        // rows that do not touch the clock this shifts it by 0.
        demo_.shiftClock(-shifted);
        QVERIFY2(answer.status == status, answerText(answer));
        if (status == 401)
            QCOMPARE(answer.errorCode(), std::string("unauthenticated"));
    }

    void devicesOfTheParent() {
        const std::string token = demo_.signIn("ngozi@orlavi.test", "parent-2025", "KITCHEN-PC");
        const Json list = demo_.get("/sessions", token).data();
        QVERIFY(list.size() >= 5);
        int current = 0;
        for (const Json& s : list) {
            for (const char* key :
                 {"id", "platform", "device_name", "signed_in_at", "last_used_at", "app_version"})
                QVERIFY2(s.contains(key), key);
            // Exactly one entry may be marked as current, and it must be the sign-in whose token
            // made the request.
            if (s["current"].get<bool>()) {
                ++current;
                JSON_COMPARE(s["device_name"], Json("KITCHEN-PC"));
                JSON_COMPARE(s["platform"], Json("macos"));
                JSON_COMPARE(s["app_version"], Json("2.1.0"));
            }
        }
        QCOMPARE(current, 1);

        // Another user's sign-in cannot be signed out from here.
        const std::string ada = demo_.signIn("ada@orlavi.test", "learner-2025");
        // The first of Ada's sign-ins will do, since what matters is that it belongs to another
        // user.
        const long long adaSession = demo_.get("/sessions", ada).data()[0]["id"];
        JSON_COMPARE(
            demo_.post("/sessions/" + std::to_string(adaSession) + "/revoke", Json::object(), token).status,
            404);
        // Besides the refusal, Ada's token must still work afterwards.
        QCOMPARE(demo_.get("/me", ada).status, 200);
        JSON_COMPARE(demo_.post("/sessions/999999/revoke", Json::object(), token).status, 404);
    }

    void openingAChildProfile_data() {
        QTest::addColumn<QString>("who"); // the account that asks
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("fields");
        QTest::newRow("right PIN") << "parent"
                                   << "Tolu Bello"
                                   << "2468" << 200 << "";
        QTest::newRow("wrong PIN") << "parent"
                                   << "Tolu Bello"
                                   << "1357" << 422 << "pin";
        QTest::newRow("no PIN typed") << "parent"
                                      << "Tolu Bello"
                                      << "" << 422 << "pin";
        // A child without a PIN cannot be opened with any. That is a conflict with the child's
        // record (409), not a mistake in the PIN field.
        QTest::newRow("child without a PIN") << "parent"
                                             << "Kemi Bello"
                                             << "2468" << 409 << "";
        // Ada has an account but is no child of this parent, so the answer is 404. The next row
        // asks as a learner, who is refused with 403 for a child that does exist.
        QTest::newRow("not the parent's child") << "parent"
                                                << "Ada"
                                                << "2468" << 404 << "";
        QTest::newRow("a learner asks") << "learner"
                                        << "Tolu Bello"
                                        << "2468" << 403 << "";
    }
    void openingAChildProfile() {
        QFETCH(QString, who);
        QFETCH(QString, child);
        QFETCH(QString, pin);
        QFETCH(int, status);
        QFETCH(QString, fields);
        const std::string parent = demo_.signIn("ngozi@orlavi.test", "parent-2025");
        // This gives 0 for Ada, who is not on the parent's list; her id is then read through a
        // sign-in of her own.
        long long id = childId(parent, child.toStdString());
        if (child == QLatin1String("Ada"))
            id = demo_.get("/me", demo_.signIn("ada@orlavi.test", "learner-2025")).data()["id"];
        // Makes sure that the 404 row is about a real account and not about id 0.
        QVERIFY(id > 0);
        const std::string asker =
            who == QLatin1String("parent") ? parent : demo_.signIn("ada@orlavi.test", "learner-2025");
        const Answer answer =
            demo_.post("/profiles/" + std::to_string(id) + "/open", {{"pin", pin.toStdString()}}, asker);
        QVERIFY2(answer.status == status, answerText(answer));
        QCOMPARE(QString::fromStdString(answer.fieldKeys()), fields);
        if (status != 200)
            return;
        // From here on the new token is used. It must answer as the child, name the parent as
        // guardian and carry no personal rights.
        const Json me = demo_.get("/me", answer.data()["token"]).data();
        JSON_COMPARE(me["name"], Json("Tolu Bello"));
        JSON_COMPARE(me["acting_child_profile"], Json(true));
        JSON_COMPARE(me["guardian_name"], Json("Ngozi Bello"));
        JSON_COMPARE(me["personal_permissions"], Json::array());
    }

    void profilesListsChildrenWithAPin() {
        const std::string parent = demo_.signIn("ngozi@orlavi.test", "parent-2025");
        // The parent has two children, but only Tolu has a PIN, so there is one profile. A learner
        // who asks gets an empty list, not a refusal.
        const Json list = demo_.get("/profiles", parent).data();
        QCOMPARE(list.size(), 1u);
        JSON_COMPARE(list[0]["name"], Json("Tolu Bello"));
        JSON_COMPARE(list[0]["level"], Json("Primary"));
        JSON_COMPARE(demo_.get("/profiles", demo_.signIn("ada@orlavi.test", "learner-2025")).data(),
                     Json::array());
    }

    // A child who signs in herself is never a profile on the parent's computer,
    // even when a PIN was set for her.
    void childrenWithTheirOwnLoginAreNoProfiles() {
        // A service of its own, because the test writes to the database, and a PIN for Kemi would
        // upset the tests that expect her to have none.
        DemoService own;
        QVERIFY2(own.start(), own.problem());
        {
            // The inner block closes this connection before the service is asked again.
            demo::Database db(own.databasePath().toStdString());
            // The PIN is hashed with the service's own function, so what keeps the profile shut
            // further down is the child's login and not a PIN the service cannot check.
            db.run("UPDATE users SET pin_hash = ? WHERE email = 'kemi@orlavi.test'",
                   demo::hashSecret("1357"));
        }
        const std::string parent = own.signIn("ngozi@orlavi.test", "parent-2025");
        std::vector<std::string> names;
        long long kemi = 0;
        for (const Json& profile : own.get("/profiles", parent).data())
            names.push_back(profile["name"]);
        // The list of children still tells the whole truth, a PIN and a login of her own, while
        // the list of profiles leaves her out.
        for (const Json& child : own.get("/children", parent).data()) {
            if (child["name"] == "Kemi Bello") {
                JSON_COMPARE(child["has_pin"], Json(true));
                JSON_COMPARE(child["own_login"], Json(true));
                kemi = child["id"];
            }
        }
        QVERIFY(names == std::vector<std::string>({"Tolu Bello"}));
        // The right PIN is sent, so the refusal rests on her own login alone, and the error code
        // says so.
        const Answer opened =
            own.post("/profiles/" + std::to_string(kemi) + "/open", {{"pin", "1357"}}, parent);
        QVERIFY2(opened.status == 409, answerText(opened));
        QCOMPARE(opened.errorCode(), std::string("own_login"));
    }

    // The way back asks for the parent's password. A wrong one leaves the child's token working;
    // the right one ends it, and the parent's earlier token goes on as before.
    void returningToTheParent() {
        const std::string parent = demo_.signIn("ngozi@orlavi.test", "parent-2025");
        const long long tolu = childId(parent, "Tolu Bello");
        const std::string child =
            demo_.post("/profiles/" + std::to_string(tolu) + "/open", {{"pin", "2468"}}, parent)
                .data()["token"];

        const Answer wrong = demo_.post("/profiles/return", {{"password", "learner-2025"}}, child);
        QCOMPARE(wrong.status, 422);
        QCOMPARE(wrong.fieldKeys(), std::string("password"));
        JSON_COMPARE(demo_.get("/me", child).data()["name"], Json("Tolu Bello")); // still the child's

        QCOMPARE(demo_.post("/profiles/return", {{"password", "parent-2025"}}, child).status, 200);
        QCOMPARE(demo_.get("/me", child).status, 401);
        JSON_COMPARE(demo_.get("/me", parent).data()["name"], Json("Ngozi Bello"));
        // Only a child's profile has a way back.
        QCOMPARE(demo_.post("/profiles/return", {{"password", "parent-2025"}}, parent).status, 409);
    }

    // Five wrong PINs are answered as ordinary mistakes. The sixth try is refused with 429
    // although its PIN is right, so the limit is checked ahead of the PIN. Sixteen minutes later
    // the same request succeeds.
    void guessingPinsIsHeldBack() {
        DemoService own({QStringLiteral("--allow-faults")});
        QVERIFY2(own.start(), own.problem());
        const std::string parent = own.signIn("ngozi@orlavi.test", "parent-2025");
        long long id = 0;
        for (const Json& child : own.get("/children", parent).data())
            if (child["name"] == "Tolu Bello")
                id = child["id"];
        const std::string open = "/profiles/" + std::to_string(id) + "/open";
        for (int i = 0; i < 5; ++i)
            QCOMPARE(own.post(open, {{"pin", "0000"}}, parent).status, 422);
        const Answer held = own.post(open, {{"pin", "2468"}}, parent);
        QCOMPARE(held.status, 429);
        // Moving the service's clock forward saves the real wait.
        own.shiftClock(16 * 60);
        QCOMPARE(own.post(open, {{"pin", "2468"}}, parent).status, 200);
    }

    // Codes are held back sooner than PINs: the fifth wrong one is itself answered with 429, and
    // it ends the sign-in as well.
    void guessingCodesIsHeldBack() {
        DemoService own({QStringLiteral("--allow-faults")});
        QVERIFY2(own.start(), own.problem());
        const std::string first = own.signIn("tunde@orlavi.test", "super-admin-2025");
        for (int i = 0; i < 4; ++i)
            QCOMPARE(own.post("/auth/verify", {{"code", "abcdef"}}, first).status, 422);
        QCOMPARE(own.post("/auth/verify", {{"code", "abcdef"}}, first).status, 429);
        QCOMPARE(own.get("/me", first).status, 401); // that sign-in is over

        // A fresh sign-in gets no new tries until the wait is over.
        const std::string second = own.signIn("tunde@orlavi.test", "super-admin-2025");
        // The wait belongs to the account and not to the token: a fresh sign-in with a right code
        // is refused just the same.
        QCOMPARE(own.post("/auth/verify", {{"code", own.totp("tunde@orlavi.test")}}, second).status, 429);
        own.shiftClock(16 * 60);
        const std::string third = own.signIn("tunde@orlavi.test", "super-admin-2025");
        // The code has to fit the service's clock, which now runs 960 seconds, or 32 code steps,
        // ahead of this computer. It is therefore worked out here from the secret and the shifted
        // time.
        const long long serviceNow = QDateTime::currentSecsSinceEpoch() + 16 * 60;
        const std::string code = demo::totpCode(totpSecretOf(own, "tunde@orlavi.test"), serviceNow);
        QCOMPARE(own.post("/auth/verify", {{"code", code}}, third).status, 200);
    }

    void registrationFieldErrors_data() {
        QTest::addColumn<QString>("change"); // JSON merged into a valid learner form
        QTest::addColumn<QString>("fields");
        // The word null stands for a form with nothing in it. The expected fields follow the order
        // in which the service reports them, and that order is part of the comparison.
        QTest::newRow("empty form") << "null"
                                    << "kind,name,email,password,adult,terms";
        // The confirmation is changed along with the password here and in the next two rows, so
        // that the password is the only field at fault.
        QTest::newRow("short password") << R"({"password": "abc123", "password_confirmation": "abc123"})"
                                        << "password";
        QTest::newRow("password without a number")
            << R"({"password": "onlyletters", "password_confirmation": "onlyletters"})"
            << "password";
        QTest::newRow("password without letters")
            << R"({"password": "1234567890", "password_confirmation": "1234567890"})"
            << "password";
        QTest::newRow("confirmation differs") << R"({"password_confirmation": "learner-2026"})"
                                              << "password_confirmation";
        QTest::newRow("no ticks") << R"({"adult": null, "terms": null})"
                                  << "adult,terms";
        // Written with capitals on purpose: an address counts as taken whatever the case of its
        // letters.
        QTest::newRow("e-mail taken") << R"({"email": "ADA@orlavi.test"})"
                                      << "email";
        QTest::newRow("e-mail without domain") << R"({"email": "ada@"})"
                                               << "email";
        QTest::newRow("phone with letters") << R"({"phone": "call me"})"
                                            << "phone";
        QTest::newRow("unknown kind") << R"({"kind": "wizard"})"
                                      << "kind";
        QTest::newRow("learner without a stage") << R"({"education_level": null})"
                                                 << "education_level";
        // A change of kind changes what is required: the learner's stage no longer matters, and
        // the child's details are missed instead.
        QTest::newRow("parent without the child") << R"({"kind": "guardian"})"
                                                  << "child_name,child_level,relationship,child_consent";
        // All the child's fields are filled in, but "SS 1" is no class of the primary stage, so
        // the class alone is reported.
        QTest::newRow("parent with a class of another stage")
            << R"({"kind": "guardian", "child_name": "Obi", "child_level": "primary", "child_class": "SS 1",
                  "relationship": "father", "child_consent": "1"})"
            << "child_class";
        // A form sent as JSON has no file in it, so everything else can be right and the document
        // is still reported.
        QTest::newRow("educator sent as JSON, without a document")
            << R"({"kind": "professional", "headline": "Maths", "expertise": "Algebra", "doc_type": "cv"})"
            << "document";
        QTest::newRow("school with nothing of its own")
            << R"({"kind": "school"})"
            << "org_name,category,state,lga,address,org_email,org_phone,position,document";
        // Differs from the school's list in one field: "lga" is asked of schools and not of
        // organisations.
        QTest::newRow("organisation has no local government area")
            << R"({"kind": "organisation"})"
            << "org_name,category,state,address,org_email,org_phone,position,document";
    }
    void registrationFieldErrors() {
        QFETCH(QString, change);
        QFETCH(QString, fields);
        // A sound learner form to start from. Each row spoils part of it, so the fields reported
        // come from that change alone. All rows are refused, which keeps the e-mail free for the
        // next one.
        Json form = {{"kind", "learner"},
                     {"name", "Test Learner"},
                     {"email", "new.learner@orlavi.test"},
                     {"password", "learner-2025"},
                     {"password_confirmation", "learner-2025"},
                     {"education_level", "junior_secondary"},
                     {"adult", "1"},
                     {"terms", "1"}};
        const Json patch = Json::parse(change.toStdString());
        // A merge with a bare null would replace the form by null, and the body sent would be no
        // object at all. The empty form is therefore made by hand.
        if (patch.is_null())
            form = Json::object();
        else
            form.merge_patch(patch);
        const Answer answer = demo_.post("/auth/register", form);
        QVERIFY2(answer.status == 422, answerText(answer));
        QCOMPARE(QString::fromStdString(answer.fieldKeys()), fields);
        const std::string message = answer.body["error"]["message"];
        // With several faults the message is a general one; with a single fault it repeats that
        // field's own text, so the app can show it as it stands.
        if (fields.contains(QLatin1Char(',')))
            QCOMPARE(message, std::string("Please check the highlighted fields."));
        else
            JSON_COMPARE(Json(message), answer.body["error"]["fields"][fields.toStdString()]);
    }

    void registrationOptions() {
        const Json options = demo_.get("/auth/register-options").data();
        JSON_COMPARE(options["open"], Json(true));
        // The kinds are joined in the order sent, so their order is checked along with their
        // names.
        std::string kinds;
        for (const Json& k : options["kinds"])
            kinds += k["kind"].get<std::string>() + " ";
        QCOMPARE(kinds, std::string("learner guardian professional school organisation "));
        // Each list must offer at least one choice; what it offers is left open.
        for (const char* key : {"learner_levels", "child_levels", "relationships", "doc_types",
                                "school_categories", "org_categories", "states"})
            QVERIFY2(!options[key].empty(), key);
    }

    void learnerAndParentAreSignedInAtOnce() {
        const Answer learner = demo_.post("/auth/register", {{"kind", "learner"},
                                                             {"name", "  Chioma Obi  "},
                                                             {"email", "chioma@orlavi.test"},
                                                             {"password", "chioma-2025"},
                                                             {"password_confirmation", "chioma-2025"},
                                                             {"education_level", "exam_prep"},
                                                             {"adult", "1"},
                                                             {"terms", "1"},
                                                             {"device_name", "CHIOMA-PC"},
                                                             {"platform", "macos"},
                                                             {"app_version", "2.1.0"}});
        QVERIFY2(learner.status == 201, answerText(learner));
        // No review is needed, so the answer already holds a token that works, and the spaces
        // around the name are gone.
        JSON_COMPARE(learner.data()["review"], Json(false));
        JSON_COMPARE(learner.data()["user"]["name"], Json("Chioma Obi"));
        const std::string token = learner.data()["token"];
        // The device name sent with the form ends up on the sign-in that registration opened.
        JSON_COMPARE(demo_.get("/sessions", token).data()[0]["device_name"], Json("CHIOMA-PC"));
        // The password also works in a sign-in of its own, apart from the token handed out at
        // registration.
        QCOMPARE(demo_.signIn("chioma@orlavi.test", "chioma-2025").empty(), false);

        const Answer parent = demo_.post("/auth/register", {{"kind", "guardian"},
                                                            {"name", "Emeka Obi"},
                                                            {"email", "emeka@orlavi.test"},
                                                            {"password", "emeka-2025x"},
                                                            {"password_confirmation", "emeka-2025x"},
                                                            {"child_name", "Ife Obi"},
                                                            {"child_level", "primary"},
                                                            {"child_class", "Primary 2"},
                                                            {"relationship", "father"},
                                                            {"child_consent", "1"},
                                                            {"adult", "1"},
                                                            {"terms", "1"}});
        QVERIFY2(parent.status == 201, answerText(parent));
        // The child named in the form is created with the account and linked to it. "father" was
        // sent as a code and comes back as the label "Father". There is no PIN yet.
        const Json children = demo_.get("/children", parent.data()["token"]).data();
        QCOMPARE(children.size(), 1u);
        JSON_COMPARE(children[0]["name"], Json("Ife Obi"));
        JSON_COMPARE(children[0]["relationship"], Json("Father"));
        JSON_COMPARE(children[0]["class_year"], Json("Primary 2"));
        JSON_COMPARE(children[0]["has_pin"], Json(false));
    }

    void registrationWithADocument_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("fields");
        QTest::newRow("educator with a PDF") << "professional"
                                             << "certificate.pdf" << 201 << "";
        // The ending is in capitals, so file names must be judged without regard to case.
        QTest::newRow("school with a PNG") << "school"
                                           << "approval.PNG" << 201 << "";
        QTest::newRow("organisation with a JPG") << "organisation"
                                                 << "letter.jpg" << 201 << "";
        QTest::newRow("educator with a program") << "professional"
                                                 << "setup.exe" << 422 << "document";
    }
    void registrationWithADocument() {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        QFETCH(int, status);
        QFETCH(QString, fields);
        // Counts on from row to row, because accounts stay in the shared service and an e-mail
        // that is already in use would be refused.
        static int n = 0;
        const std::string email = "applicant" + std::to_string(++n) + "@orlavi.test";
        // One form holds the fields of all three kinds, and fields that the chosen kind does not
        // use do no harm. The file has the same 14 bytes and the same content type in each row, so
        // between the two educator rows the file name alone decides.
        httplib::MultipartFormDataItems items = {
            {"kind", kind.toStdString(), "", ""},
            {"name", "Applicant " + std::to_string(n), "", ""},
            {"email", email, "", ""},
            {"password", "applicant-2025", "", ""},
            {"password_confirmation", "applicant-2025", "", ""},
            {"adult", "1", "", ""},
            {"terms", "1", "", ""},
            {"headline", "Physics teacher", "", ""},
            {"expertise", "Physics", "", ""},
            {"doc_type", "teaching_certificate", "", ""},
            {"org_name", "Star Light School " + std::to_string(n), "", ""},
            {"category", kind == QLatin1String("school") ? "secondary" : "charity", "", ""},
            {"state", "Lagos", "", ""},
            {"lga", "Surulere", "", ""},
            {"address", "4 Akin Street", "", ""},
            {"org_email", "office@starlight.example", "", ""},
            {"org_phone", "+234 803 000 1111", "", ""},
            {"position", "Director", "", ""},
            {"device_name", "APPLY-PC", "", ""},
            {"document", std::string("%PDF-1.4 demo\n", 14), fileName.toStdString(),
             "application/octet-stream"},
        };
        const Answer answer = demo_.postForm("/auth/register", items);
        QVERIFY2(answer.status == status, answerText(answer));
        QCOMPARE(QString::fromStdString(answer.fieldKeys()), fields);
        if (status != 201)
            return;
        JSON_COMPARE(answer.data()["review"], Json(true));
        QVERIFY(!answer.data()["message"].get<std::string>().empty());
        const Json me = demo_.get("/me", answer.data()["token"]).data();
        // An educator gets a role of her own; a school or an organisation appears as an
        // institution that is still pending, with the dashboard as its one right.
        if (kind == QLatin1String("professional")) {
            JSON_COMPARE(me["roles"], Json({"professional"}));
        } else {
            QCOMPARE(me["institutions"].size(), 1u);
            JSON_COMPARE(me["institutions"][0]["status"], Json("pending"));
            JSON_COMPARE(me["institutions"][0]["type"],
                         Json(kind == QLatin1String("school") ? "school" : "organisation"));
            JSON_COMPARE(me["institutions"][0]["permissions"], Json({"inst.dashboard"}));
        }
    }

    // The app builds its forms with Qt's multipart writer; the service must read them.
    void registrationFromQtMultipartForm() {
        // Made with new because the form has to live until Qt has sent it, longer than the call
        // that starts the request.
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto field = [form](const char* name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
            part.setBody(value);
            form->append(part);
        };
        field("kind", "professional");
        // Letters outside ASCII must come through the multipart form unharmed; the name is
        // compared again at the end.
        field("name", "Ngozi Ọkafọ");
        field("email", "qt.form@orlavi.test");
        field("password", "qt-form-2025");
        field("password_confirmation", "qt-form-2025");
        field("headline", "Chemistry teacher");
        field("expertise", "Chemistry");
        field("doc_type", "cv");
        field("adult", "1");
        field("terms", "1");
        QHttpPart document;
        document.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"document\"; filename=\"my cv.pdf\""));
        document.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        // About 300 KiB, so this form is far larger than the small ones the other registration
        // tests send.
        document.setBody(QByteArray("%PDF-1.4\n") + QByteArray(300 * 1024, 'x'));
        form->append(document);

        QNetworkAccessManager network;
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/auth/register").arg(demo_.port())));
        request.setRawHeader("Accept", "application/json");
        QNetworkReply* reply = network.post(request, form);
        // The reply now owns the form, and both go together.
        form->setParent(reply);
        // Watching starts after the request is made, yet the signal cannot be lost: it comes
        // through the event loop, which runs only inside wait().
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(30000));
        // The reply is deleted when control is back in the event loop, so it may still be read in
        // the lines below.
        reply->deleteLater();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        const Json answer = Json::parse(reply->readAll().toStdString());
        JSON_COMPARE(answer["data"]["review"], Json(true));
        JSON_COMPARE(answer["data"]["user"]["name"], Json("Ngozi Ọkafọ"));
    }

    void scriptedAnswers() {
        const std::string token = demo_.signIn("ada@orlavi.test", "learner-2025");
        // A prepared answer replaces the real one for as many requests as "times" says, here two.
        // Its body is passed on as it stands, even where it is not JSON.
        QCOMPARE(demo_
                     .control("/faults",
                              {{"path", "/me"}, {"status", 503}, {"body", "<html>Down</html>"}, {"times", 2}})
                     .status,
                 200);
        for (int i = 0; i < 2; ++i) {
            const Answer answer = demo_.get("/me", token);
            QCOMPARE(answer.status, 503);
            QCOMPARE(answer.raw, std::string("<html>Down</html>"));
        }
        QCOMPARE(demo_.get("/me", token).status, 200); // used up

        // Only the method asked for, and the /api/v1 prefix is optional.
        demo_.control("/faults",
                      {{"path", "/api/v1/home"}, {"method", "POST"}, {"status", 500}, {"body", "{}"}});
        // A fault prepared for POST neither answers this GET nor is used up by it; the POST after
        // it still meets it.
        QCOMPARE(demo_.get("/home", token).status, 200);
        JSON_COMPARE(demo_.post("/home", Json::object(), token).status, 500);

        // A fault with a delay and no status holds the real answer back and does not replace it.
        demo_.control("/faults", {{"path", "/home"}, {"delay_ms", 400}});
        // The steady clock is used because a correction of the computer's time could make the
        // measured wait too short or too long.
        const auto started = std::chrono::steady_clock::now();
        QCOMPARE(demo_.get("/home", token).status, 200);
        QVERIFY(std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(400));

        demo_.control("/faults", {{"path", "/home"}, {"drop", true}});
        QCOMPARE(demo_.get("/home", token).status, 0); // the connection closed without an answer
        QCOMPARE(demo_.get("/home", token).status, 200);

        // Five answers are prepared and none is used, so the 200 below shows that clearing removes
        // faults still waiting.
        demo_.control("/faults", {{"path", "/home"}, {"status", 500}, {"times", 5}});
        QCOMPARE(demo_.control("/faults/clear").status, 200);
        QCOMPARE(demo_.get("/home", token).status, 200);
    }

    // A live class placed for a test: in the learner's first class, starting when asked,
    // among her live classes at once.
    void placedLiveClass() {
        const std::string token = demo_.signIn("ada@orlavi.test", "learner-2025");
        // The class starts 310 seconds from now, a little over five minutes, so it must be on the
        // list at once and still be "scheduled".
        const Answer placed = demo_.control(
            "/live-classes",
            {{"email", "ada@orlavi.test"}, {"starts_in_seconds", 310}, {"title", "Extra maths"}});
        QVERIFY2(placed.status == 200, answerText(placed));
        const Json live = placed.data();
        // The checks in the loop run only for the matching id. Without this flag a class that
        // never appeared would pass.
        bool found = false;
        const Json home = demo_.get("/home", token).data();
        for (const Json& item : home["live"])
            if (item["id"] == live["id"]) {
                found = true;
                JSON_COMPARE(item["title"], "Extra maths");
                JSON_COMPARE(item["starts_at"], live["starts_at"]);
                JSON_COMPARE(item["school_slug"], live["school_slug"]);
                JSON_COMPARE(item["status"], "scheduled");
            }
        QVERIFY(found);
        // An unknown account is answered with 404, and a request that does not say when the class
        // starts with 422.
        QCOMPARE(demo_.control("/live-classes", {{"email", "nobody@orlavi.test"}, {"starts_in_seconds", 5}})
                     .status,
                 404);
        QCOMPARE(demo_.control("/live-classes", {{"email", "ada@orlavi.test"}}).status, 422);
    }

    // What anyone can send before signing in: refused at once, and the service
    // goes on answering.
    void hostileBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // A copy for the rows below, several of which put an unusual value between a sound
        // beginning and this sound end.
        const std::string password = kPasswordEnd;
        QTest::newRow("10,000 levels of lists") << QByteArray::fromStdString(nested(10000, false)) << 400;
        QTest::newRow("10,000 levels of objects") << QByteArray::fromStdString(nested(10000, true)) << 400;
        // The levels sit inside a form that is otherwise right, so the depth of the one field is
        // what gets it refused.
        QTest::newRow("a field nested 400,000 levels deep")
            << QByteArray::fromStdString(kEmailIs + nested(400000, false) + password) << 400;
        QTest::newRow("100,000 keys") << QByteArray::fromStdString(wide(100000)) << 400;
        std::string items = kEmailIs + "[0";
        for (int i = 1; i < 100000; ++i)
            items += ",0";
        QTest::newRow("100,000 list items") << QByteArray::fromStdString(items + "]" + password) << 400;
        // 2 << 20 is 2,097,152, so the e-mail alone takes 2 MiB. The status is 413, for size, and
        // not the 400 that unreadable bodies get.
        QTest::newRow("larger than any form")
            << QByteArray::fromStdString(kEmailIs + "\"" + std::string(2 << 20, 'a') + "\"" + password)
            << 413;
        QTest::newRow("not JSON") << QByteArray("{email: ada") << 400;
        QTest::newRow("a list instead of an object") << QByteArray("[]") << 400;
        QTest::newRow("bytes that are not UTF-8") << QByteArray("{\"email\":\"\xff\xfe\"}") << 400;
        // Nesting as deep as a real form ever goes is read as usual.
        QTest::newRow("a form with some nesting")
            << QByteArray::fromStdString(kEmailIs + "\"ada@orlavi.test\",\"extra\":" + nested(40, true) +
                                         password)
            << 401;
    }
    void hostileBodies() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        auto client = demo_.newClient();
        // The bytes go out just as they are. The helpers that take a JSON value could not send a
        // text that is no JSON.
        const auto answer = client->Post("/api/v1/auth/login", body.toStdString(), "application/json");
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        // After each such body an ordinary request must still be answered.
        QCOMPARE(demo_.get("/auth/register-options").status, 200);
    }

    void bodyParserLimits_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        // The rows stand in pairs on both sides of a limit: 64 levels are read and 65 are not,
        // 10,000 keys or items are read and 10,001 are not.
        QTest::newRow("64 levels") << QByteArray::fromStdString(nested(64, false)) << true;
        QTest::newRow("65 levels") << QByteArray::fromStdString(nested(65, false)) << false;
        QTest::newRow("64 levels of objects") << QByteArray::fromStdString(nested(64, true)) << true;
        QTest::newRow("65 levels of objects") << QByteArray::fromStdString(nested(65, true)) << false;
        QTest::newRow("10,000 keys") << QByteArray::fromStdString(wide(10000)) << true;
        QTest::newRow("10,001 keys") << QByteArray::fromStdString(wide(10001)) << false;
        // The text starts with one item and the loop adds 9,999, which makes 10,000; the second
        // row then adds one more.
        std::string items = "[0";
        for (int i = 1; i < 10000; ++i)
            items += ",0";
        QTest::newRow("10,000 items") << QByteArray::fromStdString(items + "]") << true;
        QTest::newRow("10,001 items") << QByteArray::fromStdString(items + ",0]") << false;
        QTest::newRow("nothing") << QByteArray("") << false;
        QTest::newRow("something after the value") << QByteArray("{} {}") << false;
        // The parser takes any single JSON value. That a sign-in must be an object is for the
        // service to say, as the row with a list in hostileBodies_data() shows.
        QTest::newRow("a lone number") << QByteArray("3") << true;
    }
    void bodyParserLimits() {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        QCOMPARE(demo::parseBody(text.toStdString()).has_value(), read);
    }

    void bodyParserKeepsWhatWasSent() {
        const auto body = demo::parseBody(R"({"b":3,"a":3.0,"c":"x\u00e9","a2":18446744073709551615})");
        QVERIFY(body);
        QVERIFY(body->at("b").is_number_integer());
        QVERIFY(body->at("a").is_number_float());
        QCOMPARE(body->at("c").get<std::string>(), std::string("x\xc3\xa9"));
        QCOMPARE(body->at("a2").get<uint64_t>(), UINT64_MAX);
    }

    // Big bodies sent at once by others do not keep a signed-in user waiting.
    void othersAreServedWhileBigBodiesArrive() {
        std::vector<std::thread> senders;
        std::atomic<int> answered{0};
        // The threads read this text by reference, so it has to stay unchanged until all of them
        // are joined.
        const std::string body = wide(100000);
        for (int i = 0; i < 3; ++i)
            senders.emplace_back([&] {
                // Each thread uses a client of its own, so the requests go out side by side.
                auto client = demo_.newClient();
                // What counts is that an answer comes, whatever its status.
                if (client->Post("/api/v1/auth/login", body, "application/json"))
                    ++answered;
            });
        const std::string token = demo_.signIn("ada@orlavi.test", "learner-2025");
        auto client = demo_.newClient();
        // Ten seconds is the longest the signed-in user may wait; after that there is no answer
        // and the check below fails.
        client->set_read_timeout(10, 0);
        const auto me = client->Get("/api/v1/me", {{"Authorization", "Bearer " + token}});
        // Joined before the first check: a failed check returns at once, and destroying a thread
        // that was not joined ends the whole program.
        for (std::thread& sender : senders)
            sender.join();
        QVERIFY(me);
        QCOMPARE(me->status, 200);
        QCOMPARE(answered.load(), 3);
    }

    void slowClientsHoldNobodyUp_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("headers sent a byte at a time") << "drip";
        QTest::newRow("kept alive and idle") << "idle";
        QTest::newRow("connected and silent") << "silent";
    }
    void slowClientsHoldNobodyUp() {
        QFETCH(QString, how);
        DemoService own;
        QVERIFY2(own.start(), own.problem());
        // Held by pointer, because a growing vector would copy the objects and the discarded ones
        // would close the sockets.
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < 30; ++i) {
            slow.push_back(std::make_unique<RawConnection>(own.port()));
            QVERIFY(slow.back()->connected());
            if (how == QLatin1String("idle")) {
                // A whole request whose answer is read: the connection then stays open with
                // nothing more to send.
                QVERIFY(slow.back()->send("GET /api/v1/auth/register-options HTTP/1.1\r\nHost: x\r\n\r\n"));
                QVERIFY(slow.back()->receive().rfind("HTTP/1.1 200", 0) == 0);
            } else if (how == QLatin1String("drip")) {
                // The text stops in the middle of a header line, without the blank line that ends
                // a request, so the service is left waiting for the rest.
                QVERIFY(slow.back()->send("GET /api/v1/auth/register-options HTTP/1.1\r\nX-Slow: "));
            }
        }
        // The dripping clients send one more byte of a header that never ends,
        // every second, for as long as the normal client waits.
        std::atomic<bool> done{false};
        // In the other two rows the loop condition is false from the start and this thread ends at
        // once.
        std::thread dripper([&] {
            while (!done && how == QLatin1String("drip")) {
                for (auto& connection : slow)
                    connection->send("x");
                // The second is slept in ten short pieces, so the thread notices within about a
                // tenth of a second that it should stop.
                for (int i = 0; i < 10 && !done; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        auto client = own.newClient();
        client->set_connection_timeout(10, 0);
        client->set_read_timeout(10, 0);
        const auto answer = client->Get("/api/v1/auth/register-options");
        // The thread is told to stop and joined before the checks, which may leave the function
        // early while it still uses the connections.
        done = true;
        dripper.join();
        QVERIFY2(answer, "no answer while slow clients were connected");
        QCOMPARE(answer->status, 200);
    }

    // A connection that sends its request a byte at a time is closed once its
    // deadline has passed, however steadily it sends; one that sends nothing is
    // closed after the idle limit.
    void slowRequestsAreCutOff_data() {
        QTest::addColumn<bool>("drip");
        QTest::newRow("a byte every half second") << true;
        QTest::newRow("nothing") << false;
    }
    void slowRequestsAreCutOff() {
        QFETCH(bool, drip);
        RawConnection slow(demo_.port());
        QVERIFY(slow.connected());
        if (drip)
            QVERIFY(slow.send("GET /api/v1/auth/register-options HTTP/1.1\r\nX-Slow: "));
        const auto started = std::chrono::steady_clock::now();
        bool closed = false;
        // The service has 20 seconds to act; the test looks twice a second and stops as soon as
        // the connection is closed.
        while (!closed && std::chrono::steady_clock::now() - started < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            // The end shows either in a byte that can no longer be sent or in the reading side
            // being closed. The silent connection sends nothing, so for it only the second way
            // counts.
            closed = (drip && !slow.send("x")) || slow.closedByPeer();
        }
        QVERIFY2(closed, "the service kept a connection that never sent its request for 20 seconds");
    }

    // Light work waiting for the database goes before heavy work that waited
    // longer, and heavy work still gets its turn among a stream of light work.
    void lightWorkGoesFirst() {
        demo::FairMutex mutex;
        std::mutex orderMutex;
        std::vector<std::string> order;
        auto worker = [&](std::string name, bool heavy) {
            // The name and the flag are copied into the thread, as the parameters of this call are
            // gone once it returns. The two mutexes and the list are shared by reference and
            // outlive the threads.
            return std::thread([&, name, heavy] {
                // While this object lives, the thread's work counts as heavy. It is optional and
                // declared outside the condition, so that it lasts until the lock has been taken
                // and released; light threads leave it empty.
                std::optional<demo::FairMutex::HeavyWork> work;
                if (heavy)
                    work.emplace();
                // The mutex under test comes first, so the names are noted in the order in which
                // it let the threads in.
                std::lock_guard lock(mutex);
                std::lock_guard record(orderMutex);
                order.push_back(name);
            });
        };
        // Held here while the threads line up, so that none can pass before the whole queue is in
        // place.
        mutex.lock();
        std::vector<std::thread> threads;
        threads.push_back(worker("heavy 1", true));
        // Waits until the thread is really in the queue before the next one starts. Without this
        // the order of arrival would be left to chance, and the expected list could not be exact.
        QTRY_COMPARE(mutex.waiting(), size_t(1));
        threads.push_back(worker("heavy 2", true));
        QTRY_COMPARE(mutex.waiting(), size_t(2));
        for (int i = 1; i <= 10; ++i) {
            threads.push_back(worker("light " + std::to_string(i), false));
            QTRY_COMPARE(mutex.waiting(), size_t(2 + i));
        }
        mutex.unlock();
        for (std::thread& t : threads)
            t.join();
        // Both heavy threads came first, yet eight light ones pass before heavy 1 gets its turn.
        // Then light 9 and light 10 pass, and heavy 2 follows as soon as no light work is left.
        const std::vector<std::string> expected = {"light 1", "light 2", "light 3",  "light 4",
                                                   "light 5", "light 6", "light 7",  "light 8",
                                                   "heavy 1", "light 9", "light 10", "heavy 2"};
        QCOMPARE(order, expected);
    }

    // Sign-ins write the most (a token and an activity entry each); the log is
    // merged as the service goes, so it stays small.
    void databaseLogStaysSmall() {
        DemoService own;
        QVERIFY2(own.start(), own.problem());
        std::vector<std::thread> clients;
        std::atomic<int> signedIn{0};
        // Four clients with 75 sign-ins each make the 300 expected below.
        for (int c = 0; c < 4; ++c)
            clients.emplace_back([&] {
                auto client = own.newClient();
                for (int i = 0; i < 75; ++i) {
                    const auto answer =
                        client->Post("/api/v1/auth/login",
                                     loginBody("ada@orlavi.test", "learner-2025").dump(), "application/json");
                    // A request without an answer counts as 0. The check for an answer comes
                    // first, since reading the status of none would fail.
                    signedIn += answer && answer->status == 200 ? 1 : 0;
                }
            });
        for (std::thread& client : clients)
            client.join();
        QCOMPARE(signedIn.load(), 300);
        // SQLite keeps new writes in a file beside the database, with "-wal" added to its name,
        // until they are merged.
        const qint64 log = QFileInfo(own.databasePath() + QStringLiteral("-wal")).size();
        QVERIFY2(log < 6 * 1024 * 1024, qPrintable(QStringLiteral("the log has grown to %1 bytes").arg(log)));
        // Everything so far is in the database file, and a full merge succeeds.
        demo::Database db(own.databasePath().toStdString());
        // The statement answers with one row, and its first column says whether the merge was
        // blocked: 0 means that it ran to the end.
        demo::Statement merge = db.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
        QVERIFY(merge.step());
        QCOMPARE(merge.integer(0), 0); // not kept from it by a reader or a writer
    }

    // Ten wrong passwords do not keep the owner out; they only make the next
    // tries wait a little.
    void guessingDoesNotLockTheOwnerOut() {
        DemoService own;
        QVERIFY2(own.start(), own.problem());
        for (int i = 0; i < 10; ++i) {
            // Each of the ten is answered as a plain wrong password (401), none as a refusal to
            // try at all, and the right password still works straight after them.
            const Answer wrong =
                own.post("/auth/login", loginBody("ada@orlavi.test", "guess-" + std::to_string(i)));
            QVERIFY2(wrong.status == 401, answerText(wrong));
        }
        QVERIFY(!own.signIn("ada@orlavi.test", "learner-2025").empty());
        // Someone else's account was never touched.
        QVERIFY(!own.signIn("kemi@orlavi.test", "kemi-learns-2025").empty());
    }

    void signInDelays_data() {
        QTest::addColumn<int>("fromAddress"); // wrong passwords sent from the address
        QTest::addColumn<int>("onAccount");   // wrong passwords tried on the account, from anywhere
        QTest::addColumn<int>("minutesSince");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("nothing wrong yet") << 0 << 0 << 0 << 0;
        // The address and the account each have three free tries, and the two counts are not added
        // up: together they would be six, which waits 400 ms.
        QTest::newRow("three typos are free") << 3 << 3 << 0 << 0;
        QTest::newRow("the fourth waits") << 4 << 0 << 0 << 100;
        // The wait doubles from the fourth failure on: 100 ms after four, 200 after five, 400
        // after six.
        QTest::newRow("and it doubles") << 6 << 0 << 0 << 400;
        // Doubling without an end would grow past all bounds by the fortieth failure; the wait
        // stops growing at 4000 ms.
        QTest::newRow("up to a few seconds") << 40 << 0 << 0 << 4000;
        // Seven failures on the account wait 100 * 2 * 2 * 2 = 800 ms, although the address that
        // now asks has none of its own.
        QTest::newRow("on the account, from many addresses") << 0 << 7 << 0 << 800;
        QTest::newRow("forgotten after a quiet while") << 40 << 40 << 16 << 0;
    }
    void signInDelays() {
        QFETCH(int, fromAddress);
        QFETCH(int, onAccount);
        QFETCH(int, minutesSince);
        QFETCH(int, delayMs);
        demo::SignInThrottle throttle;
        // The time is passed in with each call, so sixteen minutes can go by in the test without
        // waiting.
        const auto then = demo::SignInThrottle::Clock::now();
        // These failures name another account, so they count for the address alone. The next loop
        // uses a new address each time, so its failures count together only on the account.
        for (int i = 0; i < fromAddress; ++i)
            throttle.failed("10.0.0.1", "someone-else@x.test", then);
        for (int i = 0; i < onAccount; ++i)
            throttle.failed("10.0.1." + std::to_string(i), "ada@orlavi.test", then);
        const auto now = then + std::chrono::minutes(minutesSince);
        QCOMPARE(throttle.delayFor("10.0.0.1", "ada@orlavi.test", now).count(), delayMs);
    }

    void signInDelaysEnd() {
        demo::SignInThrottle throttle;
        const auto now = demo::SignInThrottle::Clock::now();
        for (int i = 0; i < 8; ++i)
            throttle.failed("10.0.1." + std::to_string(i), "ada@orlavi.test", now);
        QVERIFY(throttle.delayFor("10.0.0.1", "ada@orlavi.test", now).count() > 0);
        // A successful sign-in wipes the failures of the account, so its wait of a moment ago is
        // gone at once.
        throttle.succeeded("ada@orlavi.test"); // the owner signed in
        QCOMPARE(throttle.delayFor("10.0.0.1", "ada@orlavi.test", now).count(), 0);
        // This address has one failure from the loop above, which is within the free tries, and
        // the failures on Ada's account do not reach Kemi's.
        QVERIFY(throttle.delayFor("10.0.1.1", "kemi@orlavi.test", now).count() == 0);

        // One attempt at a time waits per address.
        QVERIFY(throttle.startWaiting("10.0.0.1"));
        QVERIFY(!throttle.startWaiting("10.0.0.1"));
        QVERIFY(throttle.startWaiting("10.0.0.2"));
        throttle.stopWaiting("10.0.0.1");
        QVERIFY(throttle.startWaiting("10.0.0.1"));
    }

    // Every password and PIN hash costs the same, the stand-in for unknown
    // e-mails too, so the answer time tells nothing about who has an account.
    void oneHashCostForEveryAccount() {
        // The yardstick is a hash made now, so a change of cost needs no change here, but the
        // hashes stored with the demo data must follow it.
        const std::string cost = costOf(demo::hashSecret("anything"));
        demo::Database db(demo_.databasePath().toStdString(), true);
        // Passwords and PINs come out in one column. Accounts without one or the other are left
        // out, as there is no hash to compare.
        demo::Statement st = db.prepare(R"(
            SELECT DISTINCT password_hash FROM users WHERE password_hash IS NOT NULL
            UNION SELECT DISTINCT pin_hash FROM users WHERE pin_hash IS NOT NULL)");
        int hashes = 0;
        while (st.step()) {
            QCOMPARE(costOf(st.text(0)), cost);
            ++hashes;
        }
        // Makes sure that the loop had hashes to compare.
        QVERIFY(hashes >= 10);
    }

    // Two-step secrets are sealed in the database; the key beside it is its
    // owner's alone, and every account has a secret of its own.
    void twoStepSecretsAreSealed() {
        const std::string path = demo_.databasePath().toStdString();
        const std::string secret = totpSecretOf(demo_, "tunde@orlavi.test");
        QVERIFY(demo::base32Decode(secret));
        // The log beside the database is searched too, since a recent write may stand there and
        // not yet in the main file.
        for (const QString& name : {demo_.databasePath(), demo_.databasePath() + QStringLiteral("-wal")}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readAll().contains(QByteArray::fromStdString(secret)));
        }

        struct stat info {};
        QCOMPARE(::stat(demo::SecretBox::keyPathFor(path).c_str(), &info), 0);
        // The mask keeps the permission bits and drops the file type. 0600 lets the owner read and
        // write, and nobody else do either.
        QCOMPARE(int(info.st_mode & 0777), 0600);

        // The printed code is the secret's.
        const std::string code = demo_.totp("tunde@orlavi.test");
        // The code the service gives out must fit the secret opened here, which shows that both
        // use the same key and the same record.
        QVERIFY(demo::totpAccepts(secret, code, QDateTime::currentSecsSinceEpoch()));

        // A second set of demo data gets another secret for the same account, so the secrets are
        // not built into the program.
        DemoService other;
        QVERIFY2(other.start(), other.problem());
        QVERIFY(totpSecretOf(other, "tunde@orlavi.test") != secret);
    }

    void twoStepCodesNeedTheKeyFile_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("key file gone") << "remove";
        QTest::newRow("key file others can read") << "open up";
        QTest::newRow("key file of other demo data") << "swap";
    }
    void twoStepCodesNeedTheKeyFile() {
        QFETCH(QString, change);
        DemoService own;
        QVERIFY2(own.start(), own.problem());
        // The key file has the name of the database with ".key" added.
        const QString key = own.databasePath() + QStringLiteral(".key");
        if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(key));
        } else if (change == QLatin1String("open up")) {
            // 0644 lets the group and others read the file. Its content is unchanged, so the
            // permissions alone are what makes the key unusable.
            QVERIFY(::chmod(key.toLocal8Bit().constData(), 0644) == 0);
        } else {
            // Gives a sound key that belongs to other data. The old file is removed first, because
            // QFile::copy() does not overwrite one that exists.
            DemoService other;
            QVERIFY2(other.start(), other.problem());
            QVERIFY(QFile::remove(key));
            QVERIFY(QFile::copy(other.databasePath() + QStringLiteral(".key"), key));
        }
        // In each row no code can be worked out any more, and the service does not start again
        // either.
        QCOMPARE(own.totp("tunde@orlavi.test"), std::string());
        QVERIFY2(!own.restart(), "the service started without a usable key");
    }

    void servesHttpsWithItsCertificate() {
        QTemporaryDir certificates;
        QByteArray problem;
        QVERIFY2(writeTestCertificates(certificates.path(), problem), problem.constData());
        const QString ca = certificates.filePath(QStringLiteral("ca.pem"));
        // The fixture is also given the test authority's certificate, so that its own client
        // trusts the service.
        DemoService secure({QStringLiteral("--tls-cert"), certificates.filePath(QStringLiteral("server.pem")),
                            QStringLiteral("--tls-key"),
                            certificates.filePath(QStringLiteral("server-key.pem"))},
                           ca.toStdString());
        QVERIFY2(secure.start(), secure.problem());
        const std::string token = secure.signIn("ada@orlavi.test", "learner-2025");
        QVERIFY(!token.empty());
        JSON_COMPARE(secure.get("/me", token).data()["email"], Json("ada@orlavi.test"));
        // Links back to the site are HTTPS addresses too.
        const std::string site = "https://127.0.0.1:" + std::to_string(secure.port()) + "/i/";
        int wholeLinks = 0;
        std::string page = "/notifications";
        // Walks through the notifications page by page. "next_before" is the id to go on from; on
        // the last page it is no number, which empties the path and ends the loop.
        while (!page.empty()) {
            const Answer alerts = secure.get(page, token);
            // Links that begin with "/" are paths without a site, so they are passed over. Whole
            // links must begin with this service's own HTTPS address.
            for (const Json& alert : alerts.data())
                if (alert["link"].is_string() && alert["link"].get<std::string>().rfind("/", 0) != 0) {
                    QVERIFY2(alert["link"].get<std::string>().rfind(site, 0) == 0,
                             alert["link"].dump().c_str());
                    ++wholeLinks;
                }
            const Json next = alerts.body["meta"]["next_before"];
            page = next.is_number_integer() ? "/notifications?before=" + std::to_string(next.get<int64_t>())
                                            : "";
        }
        // At least one whole link must have been met, or the check inside the loop would have
        // proved nothing.
        QVERIFY(wholeLinks > 0);

        // Plain HTTP gets no answer, and a client that does not trust the
        // authority refuses the service.
        httplib::Client plain("http://127.0.0.1:" + std::to_string(secure.port()));
        plain.set_read_timeout(10, 0);
        const auto refused = plain.Get("/api/v1/auth/register-options");
        // Either outcome will do: the connection fails, or the service answers with an error
        // status.
        QVERIFY(!refused || refused->status >= 400);
        httplib::Client untrusting("https://127.0.0.1:" + std::to_string(secure.port()));
        // The certificate was signed by an authority made for this test, which the system does not
        // know, so the connection has to fail.
        untrusting.enable_server_certificate_verification(true); // the system's authorities only
        QVERIFY(!untrusting.Get("/api/v1/auth/register-options"));
    }

    void httpsNeedsCertificateAndKey_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("certificate without key")
            << QStringList{QStringLiteral("--tls-cert"), QStringLiteral("server.pem")};
        QTest::newRow("key without certificate")
            << QStringList{QStringLiteral("--tls-key"), QStringLiteral("server-key.pem")};
        // Both files exist and are sound by themselves; only the pairing is wrong.
        QTest::newRow("key of another certificate")
            << QStringList{QStringLiteral("--tls-cert"), QStringLiteral("server.pem"),
                           QStringLiteral("--tls-key"), QStringLiteral("other-key.pem")};
        QTest::newRow("no such files")
            << QStringList{QStringLiteral("--tls-cert"), QStringLiteral("none.pem"),
                           QStringLiteral("--tls-key"), QStringLiteral("none-key.pem")};
    }
    void httpsNeedsCertificateAndKey() {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir, other;
        QByteArray problem;
        QVERIFY2(writeTestCertificates(dir.path(), problem), problem.constData());
        QVERIFY2(writeTestCertificates(other.path(), problem), problem.constData());
        // A second, unrelated set of certificates provides the key that does not fit.
        QVERIFY(QFile::copy(other.filePath(QStringLiteral("server-key.pem")),
                            dir.filePath(QStringLiteral("other-key.pem"))));
        // Options and values take turns, so the values stand at positions 1 and 3. The rows give
        // bare file names because the folder is not known until the test runs.
        for (int i = 1; i < arguments.size(); i += 2)
            arguments[i] = dir.filePath(arguments[i]);
        QProcess process;
        // Port 0 lets the system choose a free port, so a port in use cannot be the reason for the
        // failure.
        process.start(QStringLiteral(ORLAVI_DEMO_PROGRAM),
                      QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                                  dir.filePath(QStringLiteral("demo.db"))} +
                          arguments);
        // The program has to end by itself; if it kept running as a service, this would time out
        // and fail.
        QVERIFY(process.waitForFinished(30000));
        QVERIFY(process.exitCode() != 0);
        // Nothing on the normal output means that the service never said it was listening. The
        // reason goes to the error output, after the program's name.
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(process.readAllStandardError().startsWith("orlavi-demo: "));
    }

    void changesSurviveARestart() {
        DemoService own;
        QVERIFY2(own.start(), own.problem());
        const Answer registered = own.post("/auth/register", {{"kind", "learner"},
                                                              {"name", "Lasting Learner"},
                                                              {"email", "lasting@orlavi.test"},
                                                              {"password", "lasting-2025"},
                                                              {"password_confirmation", "lasting-2025"},
                                                              {"education_level", "adult"},
                                                              {"adult", "1"},
                                                              {"terms", "1"}});
        QCOMPARE(registered.status, 201);
        // Two tokens go into the restart, one in use and one signed out. Each must come back in
        // the same state, so both the sign-in and the sign-out were stored.
        const std::string kept = registered.data()["token"];
        const std::string ended = own.signIn("ada@orlavi.test", "learner-2025");
        QCOMPARE(own.post("/auth/logout", Json::object(), ended).status, 200);

        QVERIFY2(own.restart(), own.problem());
        JSON_COMPARE(own.get("/me", kept).data()["email"], Json("lasting@orlavi.test"));
        QCOMPARE(own.get("/me", ended).status, 401);
        // The new account and its password outlast the restart as well, apart from the token.
        QVERIFY(!own.signIn("lasting@orlavi.test", "lasting-2025").empty());
    }

    // Without the flag the control paths answer 404, as if they did not exist. The request at the
    // end shows that the fault asked for on /me did not take hold.
    void testControlsNeedTheFlag() {
        DemoService plain;
        QVERIFY2(plain.start(), plain.problem());
        QCOMPARE(plain.control("/faults", {{"path", "/me"}, {"status", 500}}).status, 404);
        QCOMPARE(plain.control("/clock", {{"shift_seconds", 40 * kDay}}).status, 404);
        const std::string token = plain.signIn("ada@orlavi.test", "learner-2025");
        QCOMPARE(plain.get("/me", token).status, 200);
    }

    void commandLineFailures_data() {
        QTest::addColumn<QString>("problem");
        QTest::newRow("port in use") << "port";
        QTest::newRow("database in a folder that does not exist") << "folder";
        QTest::newRow("read-only database") << "read-only";
        QTest::newRow("database path is a folder") << "is folder";
        QTest::newRow("reset of a file that is no database") << "document";
        QTest::newRow("no database given") << "no db";
    }
    void commandLineFailures() {
        QFETCH(QString, problem);
        QTemporaryDir dir;
        // Lives until the end of the test, so that the port stays taken while the program runs.
        QTcpServer holder;
        // The cases below change this list by position: 1 is the port and 3 the path of the
        // database.
        QStringList arguments = {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                                 dir.filePath(QStringLiteral("demo.db"))};
        if (problem == QLatin1String("port")) {
            // No port is named, so the system picks a free one; the program is then told to use
            // that same port.
            QVERIFY(holder.listen(QHostAddress::LocalHost));
            arguments[1] = QString::number(holder.serverPort());
        } else if (problem == QLatin1String("folder")) {
            arguments[3] = dir.filePath(QStringLiteral("missing/demo.db"));
        } else if (problem == QLatin1String("read-only")) {
            QFile file(arguments[3]);
            // Opening for writing creates the file. Only then are the permissions cut down to
            // reading.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            file.setPermissions(QFile::ReadOwner);
            // An administrator may write in spite of the permissions, and the program would then
            // rightly start. The attempt to open the file tells whether that is so.
            if (QFile(arguments[3]).open(QIODevice::ReadWrite))
                QSKIP("This user can write read-only files (running as root).");
        } else if (problem == QLatin1String("is folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("demo.db")));
            // A reset is asked for as well, so the program must also decline to clear away a
            // folder that stands in the database's place.
            arguments << QStringLiteral("--reset");
        } else if (problem == QLatin1String("document")) {
            QFile file(arguments[3]);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Stands for a user's own file named by mistake. The test reads it again at the end,
            // since a reset must not wipe a file that is no database.
            file.write("My thesis, chapter one.");
            file.close();
            arguments << QStringLiteral("--reset");
        } else {
            // Keeps "--port 0" and drops the option for the database.
            arguments = arguments.mid(0, 2);
        }
        QProcess process;
        process.start(QStringLiteral(ORLAVI_DEMO_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(30000));
        QVERIFY(process.exitCode() != 0);
        QVERIFY(process.readAllStandardOutput().isEmpty()); // no "listening on" line
        const QByteArray message = process.readAllStandardError();
        // The message begins with the program's name; if it does not, the failure shows what was
        // printed.
        QVERIFY2(message.startsWith("orlavi-demo: "), message.constData());
        if (problem == QLatin1String("document")) { // left as it was
            QFile file(arguments[3]);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("My thesis, chapter one."));
        }
    }
};

// As the class is defined in this source file, moc's output is included after it.
ORLAVI_TEST_GUILESS_MAIN(TestDemoService)
#include "test_demo_service.moc"
