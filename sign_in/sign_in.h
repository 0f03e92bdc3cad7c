#pragma once
// The pages before the shell: SignInPage (email and password) and CodePage (the
// six-digit code of a two-step sign-in). Neither navigates on success: the
// Session notifies and the root gate replaces the page.
//
// The registration page opens on top of the sign-in page, inside it: "Create an
// account" shows a SignUpPage in the sign-in page's place and its back action
// (or a finished registration) brings the sign-in form back, so the gate only
// ever deals with SignInPage.
//
// Object names: "email", "password", "sign-in", "go-sign-up", "forgot-password",
// "banner", "show-password" (the eye action); "code", "continue",
// "use-different-account".

#include "api/api_exception.h"
#include "sign_in/sign_frame.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AuthField;
class QAction;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class Session;
class SignUpPage;

class SignInPage : public QWidget {
    Q_OBJECT
public:
    explicit SignInPage(Session* session, QWidget* parent = nullptr);

    // "Create an account": the registration page in this page's place.
    SignUpPage* openSignUp();
    SignUpPage* signUpPage() const;
    AuthFrame* frame() const { return frame_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> _submit();
    void _closeSignUp();
    void _flipPassword();
    void sync();

    Session* session_;
    QStackedLayout* stack_;
    AuthFrame* frame_;
    FormErrors* banner_;
    QLineEdit* emailField_;
    QLineEdit* passwordField_;
    AuthField* emailBox_;
    AuthField* passwordBox_;
    QAction* eye_;
    QPushButton* submit_;
    QPointer<SignUpPage> signUp_;

    bool focused_ = false;
    bool busy_ = false;
    bool showPassword_ = false;
    std::optional<QString> error_;
    ApiException::Fields fieldErrors_;
};

class CodePage : public QWidget {
    Q_OBJECT
public:
    explicit CodePage(Session* session, QWidget* parent = nullptr);

    AuthFrame* frame() const { return frame_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> _submit();
    QCoro::Task<> _useDifferentAccount();
    void sync();

    Session* session_;
    AuthFrame* frame_;
    FormErrors* banner_;
    QLineEdit* codeField_;
    QPushButton* submit_;
    QPushButton* otherAccount_;

    bool focused_ = false;
    bool busy_ = false;
    bool signingOut_ = false;
    std::optional<QString> error_;
};
