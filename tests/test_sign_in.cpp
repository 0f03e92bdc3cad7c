/*
 * Drives the sign-in page and the code page with key presses and clicks, while a scripted server
 * answers for the service. A test scripts the answers, builds a page on the shared session and
 * finds its widgets by object name. Requests run asynchronously, so results are awaited with the
 * QTRY macros before texts and request counts are compared. The outcome is read from three places:
 * the widgets, the session's user and token, and the requests the server recorded.
 */
#include "api/api.h"
#include "session/session.h"
#include "sign_in/sign_in.h"
#include "sign_in/sign_up.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "ui/focus_ring.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// With mfa_required false the session has its user once this is answered;
// useADifferentAccountSignsOut scripts the other case, where a code is still needed.
const QByteArray signedIn =
    R"({"data":{"token":"t1","mfa_required":false,"user":{"id":7,"name":"Ada Lovelace"}}})";
const QByteArray wrongPassword =
    R"({"error":{"code":"invalid_credentials","message":"These details do not match our records."}})";
const QString enterBoth = u"Enter your email and password."_s;

// Runs a task whose failure the test does not look at.
QCoro::Task<> quietly(QCoro::Task<> task) {
    // The task is taken by value, so it lives in this coroutine until it finishes, even though the
    // caller drops the task returned here. co_await rethrows what the inner task threw, and the
    // empty catch ends it there, leaving the test to judge the outcome by the session and the
    // page.
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

// The sign-in page, the code page and the frame they share, against a scripted service.
class TestSignIn : public QObject, PageFixture {
    Q_OBJECT

    std::unique_ptr<QWidget> page;

    // A missing name ends the whole run through qFatal. QVERIFY cannot do this job, as it leaves
    // the function with a plain return and this one has to return a pointer. Call findChild
    // directly where a widget may rightly be absent.
    template <typename T> T* child(const QString& name) {
        T* found = page->findChild<T*>(name);
        if (!found)
            qFatal("no %s named \"%s\"", T::staticMetaObject.className(), qPrintable(name));
        return found;
    }
    QLineEdit* field(const QString& name) { return child<QLineEdit>(name); }
    QPushButton* button(const QString& name) { return child<QPushButton>(name); }
    FormErrors* banner() { return page->findChild<FormErrors*>(u"banner"_s); }
    int timesShown(const QString& text) { return int(visibleTexts(page.get()).count(text)); }

    // Takes ownership of the widget and deletes the page shown before it. The wait for exposure
    // matters because focus and visibility are checked straight afterwards. A QVERIFY that fails
    // here returns from this helper, not from the test that called it.
    void show(QWidget* widget, QSize size = {1280, 820}) {
        page.reset(widget);
        page->resize(size);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    void showSignIn() { show(new SignInPage(session_)); }
    void adopt() { session_->adopt(u"t0"_s, Record(Json::parse(R"({"id":7,"name":"Ada"})"))); }

private slots:
    // Qt Test calls init and cleanup around each data row as well as around each plain test, so
    // setUp and tearDown run once per row.
    void init() { setUp({.now = std::nullopt, .window = {}, .deadline = 2s}); }
    void cleanup() {
        // The page was built on session_, so it goes before the fixture is taken down.
        page.reset();
        tearDown();
    }

    // ---- sign-in

    void enterInEachField_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("enterIn");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QString>("bannerText");
        QTest::newRow("enter in the email moves on") << "ada@example.org"
                                                     << "pw"
                                                     << "email" << false << "";
        QTest::newRow("enter in the password signs in") << "  ada@example.org "
                                                        << "pw "
                                                        << "password" << true << "";
        QTest::newRow("only spaces in the email") << "   "
                                                  << "pw"
                                                  << "password" << false << enterBoth;
        QTest::newRow("no password") << "ada@example.org"
                                     << ""
                                     << "password" << false << enterBoth;
    }
    void enterInEachField() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, enterIn);
        QFETCH(bool, sends);
        QFETCH(QString, bannerText);
        // Scripted for the rows that must not send as well, so a request sent by mistake would be
        // answered and show up in the count.
        server_->on("POST", "/api/v1/auth/login", 200, signedIn);
        showSignIn();
        QCOMPARE(QApplication::focusWidget(), field(u"email"_s)); // focused when the page opens
        QTest::keyClicks(field(u"email"_s), email);
        QTest::keyClicks(field(u"password"_s), password);
        QTest::keyClick(field(enterIn), Qt::Key_Return);

        if (sends) {
            QTRY_VERIFY((session_->me() != nullptr));
            QCOMPARE(server_->requests().size(), 1);
            const Json body = server_->last().json();
            QCOMPARE(textOf(body["email"]), u"ada@example.org"_s);
            QCOMPARE(textOf(body["password"]), u"pw "_s); // as typed
            QTRY_COMPARE(field(u"password"_s)->text(), QString());
            QCOMPARE(button(u"sign-in"_s)->text(), u"Sign in"_s);
        } else {
            // With no request expected there is nothing to wait for, so 50 ms gives a stray one
            // time to arrive before the count is taken as zero.
            QTest::qWait(50);
            QCOMPARE(server_->requests().size(), 0);
        }
        if (enterIn == u"email"_s)
            QCOMPARE(QApplication::focusWidget(), field(u"password"_s));
        QCOMPARE(banner()->isVisible(), !bannerText.isEmpty());
        if (!bannerText.isEmpty()) {
            QCOMPARE(banner()->text(), bannerText);
            QCOMPARE(banner()->tone(), Tone::bad);
        }
    }

    void busyIgnoresASecondPress() {
        server_->on("POST", "/api/v1/auth/login",
                    ScriptedServer::Answer::of(401, wrongPassword).after(300ms));
        showSignIn();
        QTest::keyClicks(field(u"email"_s), u"ada@example.org"_s);
        QTest::keyClicks(field(u"password"_s), u"wrong"_s);
        button(u"sign-in"_s)->click();
        QCOMPARE(button(u"sign-in"_s)->text(), u"Signing in..."_s);
        QVERIFY(!button(u"sign-in"_s)->isEnabled());
        // Return takes another way in than the button. A second click() would prove little,
        // because a disabled button ignores it by itself.
        QTest::keyClick(field(u"password"_s), Qt::Key_Return);

        // The old text coming back marks the end of the first request. Counting before this could
        // miss a late second one.
        QTRY_COMPARE(button(u"sign-in"_s)->text(), u"Sign in"_s);
        QCOMPARE(server_->requestsTo(u"/api/v1/auth/login").size(), 1);
        QVERIFY(button(u"sign-in"_s)->isEnabled());
        QCOMPARE(banner()->text(), u"These details do not match our records."_s);
        QCOMPARE(field(u"password"_s)->text(), u"wrong"_s); // left for another try
    }

    void fieldErrors_data() {
        // An empty emailError means the email must carry no error mark, and an empty notShown
        // means there is no text to rule out.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("notShown");
        QTest::newRow("the same text as the message: once, in the banner")
            << QByteArray(R"({"error":{"code":"locked","message":"This account is locked.",)"
                          R"("fields":{"email":"This account is locked."}}})")
            << "This account is locked."
            << ""
            << "";
        QTest::newRow("another text: under the field too")
            << QByteArray(R"({"error":{"code":"invalid","message":"Check the form.",)"
                          R"("fields":{"email":"Enter a valid email address."}}})")
            << "Check the form."
            << "Enter a valid email address."
            << "";
        QTest::newRow("the password's error: the banner only")
            << QByteArray(R"({"error":{"code":"invalid","message":"Check the form.",)"
                          R"("fields":{"password":"The password is too short."}}})")
            << "Check the form."
            << ""
            << "The password is too short.";
    }
    void fieldErrors() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(QString, emailError);
        QFETCH(QString, notShown);
        server_->on("POST", "/api/v1/auth/login", 422, answer);
        showSignIn();
        QTest::keyClicks(field(u"email"_s), u"ada@example.org"_s);
        QTest::keyClicks(field(u"password"_s), u"pw"_s);
        button(u"sign-in"_s)->click();
        QTRY_COMPARE(banner()->text(), message);
        // In the first row the message and the email's error are the same sentence. Shown both in
        // the banner and under the field it would count 2, so a count of 1 proves that the field's
        // copy was left out.
        QCOMPARE(timesShown(message), 1);
        if (!emailError.isEmpty())
            QCOMPARE(timesShown(emailError), 1);
        // True in the second row only. An unset property reads as an invalid QVariant, whose
        // toBool() is false, so a field that was not marked at all passes as unmarked.
        QCOMPARE(field(u"email"_s)->property("error").toBool(), !emailError.isEmpty());
        if (!notShown.isEmpty())
            QCOMPARE(timesShown(notShown), 0);
        QVERIFY(!field(u"password"_s)->property("error").toBool());
    }

    void expiryNoticeIsReplacedByAnError() {
        adopt();
        QTRY_VERIFY((session_->me() != nullptr));
        server_->on("GET", "/api/v1/me", 401, R"({"error":{"code":"unauthenticated","message":"Expired."}})");
        showSignIn();
        // The refresh meets the 401 scripted above, which takes the user out of the session while
        // the page is open. Its failure is expected, hence quietly(); the checks below look at the
        // session and the banner instead.
        quietly(session_->refresh());
        QTRY_VERIFY(!(session_->me() != nullptr));
        QTRY_COMPARE(banner()->text(), u"You have been signed out. Please sign in again."_s);
        QCOMPARE(banner()->tone(), Tone::info);

        server_->on("POST", "/api/v1/auth/login", 401, wrongPassword);
        QTest::keyClicks(field(u"email"_s), u"ada@example.org"_s);
        QTest::keyClicks(field(u"password"_s), u"wrong"_s);
        button(u"sign-in"_s)->click();
        QTRY_COMPARE(banner()->text(), u"These details do not match our records."_s);
        QCOMPARE(banner()->tone(), Tone::bad);
        QVERIFY(!showsText(page.get(), u"You have been signed out. Please sign in again."_s));
    }

    void serviceUnreachable() {
        server_->on("POST", "/api/v1/auth/login", ScriptedServer::Answer::dropped());
        showSignIn();
        QTest::keyClicks(field(u"email"_s), u"ada@example.org"_s);
        QTest::keyClicks(field(u"password"_s), u"pw"_s);
        button(u"sign-in"_s)->click();
        QTRY_COMPARE(banner()->text(),
                     u"Could not reach ORLAVI. Check your internet connection and try again."_s);
        QVERIFY(!(session_->me() != nullptr));
    }

    void eyeShowsThePassword() {
        showSignIn();
        auto* eye = page->findChild<QAction*>(u"show-password"_s);
        QVERIFY(eye);
        QCOMPARE(field(u"password"_s)->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->toolTip(), u"Show password"_s);
        eye->trigger();
        QCOMPARE(field(u"password"_s)->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), u"Hide password"_s);
    }

    // The eye is the Tab stop after the password field, a toggle named by what
    // it does and checked while the password shows; Space flips it.
    void eyeFromTheKeyboard() {
        showSignIn();
        auto* password = field(u"password"_s);
        auto* eye = password->findChild<QToolButton*>(u"show-password-button"_s);
        QVERIFY(eye);
        password->setFocus(Qt::TabFocusReason);
        QTest::keyClick(password, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), eye);
        QVERIFY(FocusRing::isShownOn(eye));
        // The interface reads the button's present state at each call, so this one pointer serves
        // for the checks before and after Space.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(eye);
        QCOMPARE(spoken->role(), QAccessible::CheckBox); // a toggle, read out with its state
        QCOMPARE(spoken->text(QAccessible::Name), u"Show password"_s);
        QVERIFY(spoken->state().checkable);
        QVERIFY(!spoken->state().checked);

        QTest::keyClick(eye, Qt::Key_Space);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(spoken->text(QAccessible::Name), u"Hide password"_s);
        QVERIFY(spoken->state().checked);
        QCOMPARE(QApplication::focusWidget(), eye);

        QTest::keyClick(eye, Qt::Key_Space);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY(!spoken->state().checked);
        QTest::keyClick(eye, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(u"sign-in"_s));
    }

    void forgotPasswordOpensTheSite() {
        showSignIn();
        button(u"forgot-password"_s)->click();
        QTRY_COMPARE(platform_->opener().opened.size(), 1);
        QCOMPARE(platform_->opener().opened.first(), QUrl(u"https://learn.example.org/forgot-password"_s));
    }

    void createAnAccountOpensRegistrationWithAWayBack() {
        server_->on("GET", "/api/v1/auth/register-options", 200, R"({"data":{"open":false}})");
        showSignIn();
        button(u"go-sign-up"_s)->click();
        auto* signIn = static_cast<SignInPage*>(page.get());
        QVERIFY(signIn->signUpPage());
        QTRY_VERIFY(showsText(page.get(), u"Sign-ups are paused"_s));
        // The sign-in form stays in the widget tree while registration is open, so its field is
        // found but not visible. The registration fields carry a su- prefix in their names, which
        // keeps them from being found here instead.
        QVERIFY(!field(u"email"_s)->isVisible());
        button(u"auth-back"_s)->click();
        QTRY_VERIFY(!signIn->signUpPage());
        QVERIFY(field(u"email"_s)->isVisible());
    }

    // ---- the frame

    void frameSplitsFrom900Wide_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // 900 is the first width with the brand panel and 899 the last without it, so a shift of
        // one pixel in either direction fails a row.
        QTest::newRow("1280") << 1280 << true;
        QTest::newRow("900") << 900 << true;
        QTest::newRow("899") << 899 << false;
        QTest::newRow("860") << 860 << false;
    }
    void frameSplitsFrom900Wide() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        show(new SignInPage(session_), {width, 660});
        auto* brand = page->findChild<QWidget*>(u"auth-brand"_s);
        auto* logo = page->findChild<QWidget*>(u"auth-logo"_s);
        QCOMPARE(brand->isVisible(), wide);
        QCOMPARE(logo->isVisible(), !wide);
        if (wide) {
            // At 900 wide, 9 of 20 parts make 405 pixels, and at 1280 they make 576. The tolerance
            // of 0.01 is 9 pixels at 900. The cast keeps the division from being done in integers,
            // where the share would be 0.
            const double share = double(brand->width()) / width;
            QVERIFY2(qAbs(share - 0.45) < 0.01, qPrintable(QString::number(share))); // 9 of 20 parts
            QVERIFY(showsText(page.get(), u"Learning, teaching and running a school, in one place."_s));
        }
        // The form never grows past 420.
        QVERIFY(page->findChild<QWidget*>(u"sign-in-form"_s)->width() <= 420);
    }

    // ---- the code page

    void codeWithASpaceIsSentWithout() {
        server_->on("POST", "/api/v1/auth/verify", 200, R"({"data":{"user":{"id":7,"name":"Ada"}}})");
        show(new CodePage(session_));
        QCOMPARE(QApplication::focusWidget(), field(u"code"_s));
        // Eight characters are typed into a field that holds seven: the final 7 is dropped, "123
        // 456" remains, and without its space six digits are sent.
        QTest::keyClicks(field(u"code"_s), u"123 4567"_s);
        QCOMPARE(field(u"code"_s)->text(), u"123 456"_s); // 7 characters at most
        QTest::keyClick(field(u"code"_s), Qt::Key_Return);
        QTRY_VERIFY((session_->me() != nullptr));
        QCOMPARE(textOf(server_->last().json()["code"]), u"123456"_s);
    }

    void codePlaceholderShowsInTheFocusedField() {
        show(new CodePage(session_));
        QLineEdit* code = field(u"code"_s);
        QCOMPARE(QApplication::focusWidget(), code);
        QCOMPARE(code->placeholderText(), u"000000"_s);
        // The same field drawn with and without its placeholder: they differ only
        // when the placeholder is drawn. The caret stays still while comparing.
        const int flash = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const QImage with = code->grab().toImage();
        code->setPlaceholderText(QString());
        const QImage without = code->grab().toImage();
        // Restored ahead of the checks, since a failing one returns at once and would leave the
        // setting changed for the tests that follow.
        QApplication::setCursorFlashTime(flash);
        QVERIFY(code->hasFocus());
        QVERIFY2(with != without, "the placeholder is hidden while the field has focus");
    }

    void wrongCodeShowsTheServiceMessage() {
        server_->on("POST", "/api/v1/auth/verify",
                    ScriptedServer::Answer::of(
                        422, R"({"error":{"code":"invalid_code","message":"That code is not right."}})")
                        .after(200ms));
        show(new CodePage(session_));
        button(u"continue"_s)->click(); // an empty code goes to the service, which judges it
        QCOMPARE(button(u"continue"_s)->text(), u"Checking..."_s);
        button(u"continue"_s)->click();
        QTRY_COMPARE(banner()->text(), u"That code is not right."_s);
        QCOMPARE(button(u"continue"_s)->text(), u"Continue"_s);
        QCOMPARE(server_->requestsTo(u"/api/v1/auth/verify").size(), 1);
        QCOMPARE(textOf(server_->last().json()["code"]), QString());
    }

    void useADifferentAccountSignsOut() {
        server_->on("POST", "/api/v1/auth/login", 200,
                    R"({"data":{"token":"pending","mfa_required":true,"user":null}})");
        server_->on("POST", "/api/v1/auth/logout", 200, R"({"data":null})");
        // Signing in through the session skips the sign-in page. The answer holds a token but no
        // user and asks for a code, so needsCode() turns true and the code page has something to
        // finish or give up.
        session_->signIn(u"ada@example.org"_s, u"pw"_s);
        QTRY_VERIFY(session_->needsCode());
        show(new CodePage(session_));
        button(u"use-different-account"_s)->click();
        QTRY_VERIFY(!session_->needsCode());
        QCOMPARE(server_->requestsTo(u"/api/v1/auth/logout").size(), 1);
        // Leaving the code page has to remove the pending token as well as the need for a code.
        QVERIFY(!session_->api().token().has_value());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the meta-object code that moc writes for it has
// to be included below the class; without that include the test does not link.
ORLAVI_TEST_MAIN(TestSignIn)
#include "test_sign_in.moc"
