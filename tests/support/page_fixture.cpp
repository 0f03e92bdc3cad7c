/*
 * Builds and takes down the parts that a page test stands on, and adds helpers that write scripted
 * answers or read and drive widgets. setUp makes the server before the session that needs its
 * address, and the window last; tearDown goes the other way for these, so that pages end before
 * their session and the session before its service. useService and startDemo exchange the session
 * for one on another address and drop the test clock.
 */
#include "support/page_fixture.h"

#include "api/api.h"
#include "platform/config.h"
#include "session/session.h"
#include "support/clock.h"
#include "support/demo_service.h"
#include "support/fake_platform.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/section.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

QDateTime PageFixture::defaultNow() {
    return QDateTime(QDate(2025, 3, 4), QTime(12, 0));
}

// The pointers are overwritten without deleting what they held, so tearDown has to run between two
// calls.
void PageFixture::setUp(const Options& options) {
    if (options.now)
        clock_ = new TestClock(*options.now);
    platform_ = new FakePlatform;
    server_ = new ScriptedServer;
    session_ = new Session(new Api(new QNetworkAccessManager, server_->url(), options.deadline));
    Config::set({u"https://learn.example.org"_s, u"help@example.org"_s});
    setNoticeDuration(60'000);
    // QSize counts as empty when either side is zero or less. window_ and stack_ then stay null,
    // and the stack, root and show options have no effect.
    if (options.window.isEmpty())
        return;
    window_ = new QWidget;
    window_->resize(options.window);
    if (options.stack) {
        stack_ = new PageStack(window_);
        stack_->resize(options.window);
        if (!options.root.isEmpty())
            stack_->setRoot(new QLabel(options.root));
    }
    if (options.show)
        window_->show();
}

// The pages first (they hold the session), then what they used.
void PageFixture::tearDown() {
    delete window_;
    window_ = nullptr;
    // The stack is a child of the window and was deleted with it, so the pointer is merely
    // cleared.
    stack_ = nullptr;
    delete session_;
    session_ = nullptr;
    delete server_;
    server_ = nullptr;
    delete platform_;
    platform_ = nullptr;
    delete clock_;
    clock_ = nullptr;
    delete demo_;
    demo_ = nullptr;
    setNoticeDuration(0);
}

void PageFixture::signIn(const Json& user, const QString& token) {
    TestWait::done(session_->adopt(token, Record(user)));
}

// The scripted server stays up and server_ remains valid; the new session just talks to `site`
// instead.
void PageFixture::useService(const QString& site, std::chrono::milliseconds deadline) {
    delete clock_;
    clock_ = nullptr;
    delete session_;
    session_ = new Session(new Api(new QNetworkAccessManager, site, deadline));
}

QString PageFixture::startDemo(std::chrono::milliseconds deadline) {
    delete demo_;
    demo_ = new DemoService;
    // On a failed start demo_ is still kept, and goes with tearDown or the next call.
    if (!demo_->site().isEmpty())
        useService(demo_->site(), deadline);
    return demo_->site();
}

SignedIn::SignedIn(const Json& user) {
    // The empty window size makes setUp return before it creates a widget, and nullopt leaves
    // clock_ null.
    setUp({.now = std::nullopt, .window = QSize(), .deadline = std::chrono::seconds(3)});
    signIn(user);
}

SignedIn::~SignedIn() {
    tearDown();
}

Json institution(const char* slug, const char* name, Json permissions, const char* type, const char* status) {
    return Json{
        {"type", type}, {"status", status}, {"slug", slug}, {"name", name}, {"permissions", permissions}};
}

QByteArray dataAnswer(const Json& data) {
    return QByteArray::fromStdString(Json{{"data", data}}.dump());
}
QByteArray dataAnswer(const char* json) {
    return dataAnswer(Json::parse(json));
}

QByteArray errorAnswer(const char* code, const char* message) {
    return QByteArray::fromStdString(Json{{"error", {{"code", code}, {"message", message}}}}.dump());
}

// An absent section and a section without rows both give an empty list.
QList<QStringList> sectionRows(QWidget* page, const QString& name) {
    QList<QStringList> rows;
    if (auto* section = page->findChild<Section*>(name))
        for (QWidget* row : section->rows())
            rows.append(visibleTexts(row));
    return rows;
}

QStringList dialogTexts(QWidget* window) {
    Dialog* dialog = Dialog::current(window);
    return dialog ? visibleTexts(dialog->card()) : QStringList();
}

QString copyOfferedAddress(QWidget* window) {
    QPushButton* copy = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                // The condition also stores the button it finds, which is the one clicked after
                // the wait. The search starts from the top-level window, so `window` may be a
                // widget inside it.
                return (copy = window->window()->findChild<QPushButton*>(u"toast-copy-link"_s)) != nullptr;
            },
            5000))
        return {};
    // Cleared first, so that text left from an earlier copy cannot pass for the result of this
    // click.
    QGuiApplication::clipboard()->clear();
    copy->click();
    return QGuiApplication::clipboard()->text();
}

QString selectAndCopy(QLabel* label) {
    if (!label || !label->isVisible())
        return {};
    QGuiApplication::clipboard()->clear();
    // From the top left corner to the bottom right one: every line of a wrapped text.
    const QPoint last(label->width() - 1, label->height() - 1);
    // The drag goes through the middle before it reaches the end: on a 200 × 40 label it runs from
    // (1, 1) by (100, 20) to (199, 39).
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseMove(label, QPoint(label->width() / 2, label->height() / 2));
    QTest::mouseMove(label, last);
    QTest::mouseRelease(label, Qt::LeftButton, {}, last);
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

bool waitLoaded(QWidget* page) {
    // findChild looks at descendants and not at the page itself, so a page that is a Loader is
    // caught by the cast below. A null page ends as false.
    auto* loader = page ? page->findChild<Loader*>() : nullptr;
    if (!loader)
        loader = qobject_cast<Loader*>(page);
    return loader && QTest::qWaitFor([loader] { return loader->state() != Loader::State::loading; }, 10000);
}
