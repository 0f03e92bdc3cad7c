#pragma once
// The one fixture of page tests: a clock at noon on Tuesday 4 March 2025, fake
// platform services, a scripted service, a session on it (5-second deadline),
// the site https://learn.example.org, notices that stay up for a minute, and a
// 980×660 window holding a page stack. A test class derives from it and calls
// setUp()/tearDown() from init()/cleanup(); every test function gets fresh parts.
//
//   class TestHome : public QObject, PageFixture {
//       void init() { setUp({.window = {1280, 820}}); }
//       void cleanup() { tearDown(); }
//       ...
//       server_->on("GET", "/api/v1/home", 200, dataAnswer(json));
//       stack_->setRoot(new HomePage(session_, shell_));
//       QVERIFY(waitLoaded(stack_->root()));
//
// A test may end a part early (delete it and set it to null): tearDown deletes
// what is left.

#include "api/json.h"
#include "support/clock.h"
#include "support/fake_platform.h"
#include "support/scripted_server.h"

#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>

#include <chrono>
#include <optional>

class DemoService;
class PageStack;
class QLabel;
class QWidget;
class Session;

class PageFixture {
public:
    // Tuesday 4 March 2025, 12:00 local time.
    static QDateTime defaultNow();

    struct Options {
        std::optional<QDateTime> now = defaultNow(); // nullopt: the real clock
        QSize window{980, 660};                      // empty: no window and no page stack
        bool stack = true;                           // a page stack filling the window
        QString root;     // when set, a label of this text as the stack's root page
        bool show = true; // the window shown from the start
        std::chrono::milliseconds deadline = std::chrono::seconds(5);
    };

    // The user record `user` adopted with `token`, as after signing in.
    void signIn(const Json& user, const QString& token = QStringLiteral("user-token"));
    // For a test against a real service at `site` (the demo service): a session
    // there in place of the scripted one, on the real clock, which is the
    // service's. Whatever holds the old session goes first.
    void useService(const QString& site, std::chrono::milliseconds deadline = std::chrono::seconds(20));
    // Starts the demo service for this test and uses it as above; tearDown ends
    // the pages and the session before the service, so that it stops at once.
    // Gives the service's address, empty (the session unchanged) when it did not start.
    QString startDemo(std::chrono::milliseconds deadline = std::chrono::seconds(20));

protected:
    void setUp() { setUp(Options()); }
    void setUp(const Options& options);
    void tearDown();

public:
    TestClock* clock_ = nullptr;
    FakePlatform* platform_ = nullptr;
    ScriptedServer* server_ = nullptr;
    Session* session_ = nullptr;
    QWidget* window_ = nullptr;
    PageStack* stack_ = nullptr;

private:
    DemoService* demo_ = nullptr;
};

// A signed-in session without a window or clock, for the shell's tests.
class SignedIn : public PageFixture {
public:
    explicit SignedIn(const Json& user);
    ~SignedIn();
    SignedIn(const SignedIn&) = delete;
    SignedIn& operator=(const SignedIn&) = delete;

    // A new record for the same session, as a refreshed /me gives it.
    void replaceUser(const Json& user) { signIn(user); }
};

// An institution item of the user record.
Json institution(const char* slug, const char* name, Json permissions, const char* type = "school",
                 const char* status = "approved");

// The service's answer {"data": data}, and its error answer {"error": {code, message}}.
QByteArray dataAnswer(const Json& data);
QByteArray dataAnswer(const char* json);
QByteArray errorAnswer(const char* code, const char* message);

// The texts of each row of the Section named `name` in `page`, one list per row.
QList<QStringList> sectionRows(QWidget* page, const QString& name);
// The texts of the dialog in front of `window`; none without one.
QStringList dialogTexts(QWidget* window);

// When no browser opened an address: waits for the notice over `window` that
// gives it, presses its copy button and yields what went on the clipboard
// ("" when no such notice came).
QString copyOfferedAddress(QWidget* window);

// Drags the mouse across `label`'s whole text, then presses Ctrl+C: what went
// on the clipboard ("" when the text could not be selected).
QString selectAndCopy(QLabel* label);

// Waits until the first Loader of `page` has finished loading (shown or failed).
bool waitLoaded(QWidget* page);
