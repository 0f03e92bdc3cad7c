/*
 * Collects an email and password, and on a second page a one-time code, and hands them to the
 * shared Session; a refusal comes back as an exception and is shown in the page's banner. Both
 * pages work alike: a handler changes plain members such as busy_ and error_ and then calls
 * sync(), which copies them into the banner and the buttons. A submit is a coroutine that can
 * outlive its page, so after the wait it checks a QPointer to the page before it uses a member.
 * SignInPage also holds the registration page in its stack and drops it when that page emits
 * closed.
 */
#include "sign_in/sign_in.h"
#include "sign_in/log.h"

#include "session/session.h"
#include "sign_in/sign_up.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shown for exceptions other than ApiException, whose own text goes to the log and not to the
// page.
const QString kCouldNotSignIn = u"Something went wrong. Try again."_s;

// A thin line with words in its middle.
QWidget* _dividerWithWords(const QString& words, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    // Makes one half of the line. Both halves are added with stretch 1, so they share the free
    // width equally and the words stay in the middle whatever their length.
    auto line = [row] {
        auto* l = new QFrame(row);
        l->setFixedHeight(1);
        l->setStyleSheet(u"background: %1;"_s.arg(Brand::css(Brand::divider)));
        return l;
    };
    layout->addWidget(line(), 1);
    auto* label = new QLabel(words, row);
    label->setFont(Brand::body(13));
    setLabelColour(label, Brand::muted);
    layout->addWidget(label);
    layout->addWidget(line(), 1);
    return row;
}

// Installs the layout on `content`, which then owns it. Both pages start their form with it, so
// their margins and spacing agree.
QVBoxLayout* _column(QWidget* content) {
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    return column;
}

} // namespace

// ---------------------------------------------------------------- SignInPage

SignInPage::SignInPage(Session* session, QWidget* parent)
    : QWidget(parent)
    , session_(session) {
    setObjectName(u"sign-in-page"_s);
    // The frame with the sign-in form stays in this stack for the page's whole life; the
    // registration page is added beside it and removed again, so the typed email survives a visit
    // there.
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget;
    content->setObjectName(u"sign-in-form"_s);
    auto* column = _column(content);

    column->addWidget(AuthStyle::title(u"Sign in to ORLAVI"_s,
                                       u"Welcome back. Use your ORLAVI email and password."_s, content));
    column->addSpacing(8);

    banner_ = new FormErrors(FormErrors::Look::banner, content);
    banner_->setObjectName(u"banner"_s);
    column->addWidget(banner_);

    // Made without a parent because the AuthField below takes it over; the password field is
    // handled in the same way.
    emailField_ = new QLineEdit;
    emailField_->setObjectName(u"email"_s);
    emailField_->setAccessibleName(u"Email"_s);
    emailField_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                     Qt::ImhNoPredictiveText);
    emailField_->setMinimumHeight(44);
    emailBox_ = new AuthField(u"Email"_s, emailField_, {}, content);
    column->addWidget(emailBox_);

    passwordField_ = new QLineEdit;
    passwordField_->setObjectName(u"password"_s);
    passwordField_->setAccessibleName(u"Password"_s);
    passwordField_->setEchoMode(QLineEdit::Password);
    passwordField_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase |
                                        Qt::ImhNoPredictiveText);
    passwordField_->setMinimumHeight(44);
    eye_ = AuthStyle::addEye(passwordField_);
    passwordBox_ = new AuthField(u"Password"_s, passwordField_, {}, content);
    column->addWidget(passwordBox_);

    column->addSpacing(4);
    submit_ = AuthStyle::primaryButton(u"Sign in"_s, content);
    submit_->setObjectName(u"sign-in"_s);
    column->addWidget(submit_);

    auto* forgot = AuthStyle::linkButton(u"Forgot password?"_s, content);
    forgot->setObjectName(u"forgot-password"_s);
    // Its text ends where the fields end.
    forgot->setStyleSheet(u"QPushButton { padding-left: 8px; padding-right: 0; }"_s);
    column->addWidget(forgot, 0, Qt::AlignRight);

    column->addWidget(_dividerWithWords(u"New to ORLAVI?"_s, content));

    auto* signUp = new QPushButton(u"Create an account"_s, content);
    signUp->setObjectName(u"go-sign-up"_s);
    signUp->setMinimumHeight(46);
    signUp->setFont(Brand::body(15, QFont::DemiBold));
    signUp->setCursor(Qt::PointingHandCursor);
    signUp->setAutoDefault(false);
    column->addWidget(signUp);

    frame_ = new AuthFrame(content, 420, nullptr, this);
    stack_->addWidget(frame_);

    // Enter in the email only moves on to the password, and Enter in the password submits.
    connect(emailField_, &QLineEdit::returnPressed, this, [this] { passwordField_->setFocus(); });
    connect(passwordField_, &QLineEdit::returnPressed, this, [this] { _submit(); });
    connect(submit_, &QPushButton::clicked, this, [this] { _submit(); });
    connect(eye_, &QAction::triggered, this, [this] { _flipPassword(); });
    connect(forgot, &QPushButton::clicked, this, [this] { openSitePage(this, u"/forgot-password"_s); });
    connect(signUp, &QPushButton::clicked, this, [this] { openSignUp(); });
    // The notice (an expiry, for example) can change while the page shows.
    connect(session_, &Session::changed, this, [this] { sync(); });

    // Giving the page focus from outside puts the cursor in the email field.
    setFocusProxy(emailField_);
    sync();
}

void SignInPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus is set on the first show only, so hiding and showing the page again does not pull the
    // cursor out of the field the person was in.
    if (!focused_) {
        focused_ = true;
        emailField_->setFocus();
    }
}

SignUpPage* SignInPage::signUpPage() const {
    return signUp_;
}

// While a registration page is open, a further call returns that same page, so nothing typed there
// is lost and the focus does not move.
SignUpPage* SignInPage::openSignUp() {
    if (signUp_)
        return signUp_;
    signUp_ = new SignUpPage(session_, this);
    connect(signUp_, &SignUpPage::closed, this, [this] { _closeSignUp(); });
    stack_->addWidget(signUp_);
    stack_->setCurrentWidget(signUp_);
    signUp_->setFocus();
    return signUp_;
}

void SignInPage::_closeSignUp() {
    if (!signUp_)
        return;
    QWidget* page = signUp_;
    // Emptied before the stack changes: signUpPage() gives null from here on, and a second
    // `closed` from the same page returns at the check above.
    signUp_ = nullptr;
    stack_->setCurrentWidget(frame_);
    stack_->removeWidget(page);
    // Leaving the layout does not change the page's parent, so it would remain a visible child of
    // this widget until its deletion.
    page->hide();
    // The page may still be finishing its own work (it emitted `closed` from it).
    page->deleteLater();
    emailField_->setFocus();
}

void SignInPage::_flipPassword() {
    showPassword_ = !showPassword_;
    sync();
}

QCoro::Task<> SignInPage::_submit() {
    // Enter in the password field calls this even while the button is disabled, so this check is
    // what stops a second request.
    if (busy_)
        co_return;
    const QString email = emailField_->text();
    const QString password = passwordField_->text();
    // Spaces alone count as a missing email but not as a missing password, since spaces can be
    // part of one. Nothing is sent from this branch, and busy_ stays false.
    if (email.trimmed().isEmpty() || password.isEmpty()) {
        error_ = u"Enter your email and password."_s;
        sync();
        co_return;
    }
    busy_ = true;
    error_.reset();
    fieldErrors_.clear();
    sync();

    // Turns null if the page is destroyed during the wait below; the coroutine itself goes on and
    // must then leave without using a member.
    QPointer<SignInPage> self = this;
    Session* session = session_;
    std::optional<QString> failure;
    ApiException::Fields fields;
    try {
        // The session trims the email; the password goes as typed.
        co_await session->signIn(email, password);
    } catch (const ApiException& e) {
        failure = e.message();
        fields = e.fields();
    } catch (const std::exception& e) {
        qCDebug(lcSignIn) << "failed:" << e.what();
        failure = kCouldNotSignIn;
    }
    // On success the gate has usually replaced this page already.
    if (!self)
        co_return;
    // After a failure the password stays in its field so that it can be corrected; it is cleared
    // only once the session has accepted it.
    if (failure) {
        error_ = failure;
        fieldErrors_ = fields;
    } else {
        passwordField_->clear();
    }
    busy_ = false;
    sync();
}

void SignInPage::sync() {
    // The page's own error replaces the session's notice.
    if (error_)
        banner_->setMessage(*error_, Tone::bad);
    else
        banner_->setMessage(session_->notice().value_or(QString()), Tone::info);

    // Only the email has a line of its own; any other field's error reads in the
    // banner, and so does the email's when it is the banner's message too.
    const QString emailError = fieldError(fieldErrors_, u"email"_s);
    // If the banner and the email's error both say "Unknown email.", the field gets an empty text
    // and so no red outline either; if the banner says "Check the form.", the field shows its own
    // message.
    emailBox_->setError(error_ && emailError == *error_ ? QString() : emailError);

    passwordField_->setEchoMode(showPassword_ ? QLineEdit::Normal : QLineEdit::Password);
    AuthStyle::setEyeShown(eye_, showPassword_);

    submit_->setText(busy_ ? u"Signing in..."_s : u"Sign in"_s);
    submit_->setEnabled(!busy_);
}

// ---------------------------------------------------------------- CodePage

CodePage::CodePage(Session* session, QWidget* parent)
    : QWidget(parent)
    , session_(session) {
    setObjectName(u"code-page"_s);
    auto* content = new QWidget;
    content->setObjectName(u"code-form"_s);
    auto* column = _column(content);

    column->addWidget(AuthStyle::title(u"Two-step sign-in"_s,
                                       u"Enter the 6-digit code from your authenticator app."_s, content));
    column->addSpacing(8);

    banner_ = new FormErrors(FormErrors::Look::banner, content);
    banner_->setObjectName(u"banner"_s);
    column->addWidget(banner_);

    codeField_ = new CentredField(content);
    codeField_->setObjectName(u"code"_s);
    codeField_->setAccessibleName(u"Code"_s);
    codeField_->setPlaceholderText(u"000000"_s);
    codeField_->setMaxLength(7); // six digits, or two groups of three with a space
    // Numbers are preferred, not enforced, so that the space in "123 456" can still be typed.
    codeField_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    QFont digits = Brand::body(28, QFont::DemiBold);
    digits.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    codeField_->setFont(digits);
    codeField_->setMinimumHeight(64);
    column->addWidget(codeField_);

    column->addSpacing(4);
    submit_ = AuthStyle::primaryButton(u"Continue"_s, content);
    submit_->setObjectName(u"continue"_s);
    column->addWidget(submit_);

    otherAccount_ = AuthStyle::linkButton(u"Use a different account"_s, content);
    otherAccount_->setObjectName(u"use-different-account"_s);
    column->addWidget(otherAccount_, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new AuthFrame(content, 420, nullptr, this);
    layout->addWidget(frame_);

    connect(codeField_, &QLineEdit::returnPressed, this, [this] { _submit(); });
    connect(submit_, &QPushButton::clicked, this, [this] { _submit(); });
    connect(otherAccount_, &QPushButton::clicked, this, [this] { _useDifferentAccount(); });

    setFocusProxy(codeField_);
    sync();
}

void CodePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!focused_) {
        focused_ = true;
        codeField_->setFocus();
    }
}

QCoro::Task<> CodePage::_submit() {
    // The Enter key reaches this while the button is disabled, as on the sign-in page.
    if (busy_)
        co_return;
    busy_ = true;
    error_.reset();
    sync();

    QPointer<CodePage> self = this;
    Session* session = session_;
    std::optional<QString> failure;
    try {
        // The session removes the spaces; the service judges the rest.
        co_await session->verify(codeField_->text());
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        qCDebug(lcSignIn) << "failed:" << e.what();
        failure = kCouldNotSignIn;
    }
    if (!self)
        co_return;
    // Success leaves `failure` empty, so this also keeps the banner blank. The code stays in the
    // field in both cases.
    error_ = failure;
    busy_ = false;
    sync();
}

// Signs out of the half-finished session. It has its own flag, signingOut_, so it can be started
// while a code is being checked, and a second click does nothing until the first is done.
QCoro::Task<> CodePage::_useDifferentAccount() {
    if (signingOut_)
        co_return;
    signingOut_ = true;
    sync();
    QPointer<CodePage> self = this;
    Session* session = session_;
    co_await session->signOut();
    if (!self)
        co_return;
    signingOut_ = false;
    sync();
}

// The session's notice is not shown on this page: without an error of its own the banner gets an
// empty message.
void CodePage::sync() {
    banner_->setMessage(error_.value_or(QString()), Tone::bad);
    submit_->setText(busy_ ? u"Checking..."_s : u"Continue"_s);
    submit_->setEnabled(!busy_);
    otherAccount_->setEnabled(!signingOut_);
}
