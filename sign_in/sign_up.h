#pragma once
// Registration. The page loads what the service lets a person register, lets
// them choose who the account is for, shows that kind's fields and the common
// ones, and sends everything in one request (JSON, or a multipart form when a
// supporting document goes with it). The service answers with a token and the
// new user; after the success dialog the page closes and hands both to
// Session::adopt, and the root gate shows the shell.
//
// What is typed, chosen and ticked lives in a SignUpForm (sign_in/sign_up_form.h)
// for the whole visit, so going back to the chooser and picking another kind
// keeps what was typed; the request carries the fields of every kind shown.
//
// The person can leave while the request runs (the back button, Escape); its
// answer is then dropped.
//
// Object names: "auth-back" (the back button), "kind-<code>" (the chooser's
// cards), "su-<key>" (every field, drop-down and tick box), "su-document" (the
// file button), "create-account", "form-error" (the red box), "upload-progress".

#include "api/api_exception.h"
#include "api/upload_file.h"
#include "records/sign_in.h"
#include "sign_in/sign_frame.h"
#include "sign_in/sign_up_form.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <optional>

class ErrorPanel;
class QComboBox;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Session;
class Spinner;

class SignUpPage : public QWidget {
    Q_OBJECT
public:
    explicit SignUpPage(Session* session, QWidget* parent = nullptr);
    ~SignUpPage() override;

    AuthFrame* frame() const { return frame_; }
    // What the person has put in so far; null until the options have loaded.
    const SignUpForm* form() const { return form_ ? &*form_ : nullptr; }
    std::optional<QString> kind() const { return form_ ? form_->kind() : std::optional<QString>(); }
    bool busy() const { return busy_; }

    // What choosing a kind's card does.
    void chooseKind(const QString& kind);

signals:
    // The page is done (back to sign-in, or registered); whoever opened it closes it.
    void closed();

private:
    QCoro::Task<> _load();
    // "Back to sign in" closes the page; "Choose a different account" returns to
    // the chooser, keeping everything typed. A request under way is abandoned.
    void _back();
    QCoro::Task<> _pickDoc();
    QCoro::Task<> _submit();

    class KindCard;
    class TickBox;
    struct Drop {
        QString key;
        QComboBox* combo;
        AuthField* box;
    };

    void _buildChooser();
    void _buildForm();
    void _kindFields(QVBoxLayout* form);
    AuthField* _text(QVBoxLayout* form, const QString& key, const QString& label, const QString& help = {},
                     Qt::InputMethodHints hints = Qt::ImhNone, int lines = 1, bool secret = false);
    AuthField* _drop(QVBoxLayout* form, const QString& key, const QString& label);
    void _check(QVBoxLayout* form, const QString& key, const QString& text);
    void _heading(QVBoxLayout* form, const QString& text);
    void _documentRow(QVBoxLayout* form);
    QWidget* _editor(const QString& key, Qt::InputMethodHints hints, int lines, bool secret);
    void _showProgress(qint64 sent, qint64 total);
    QCoro::Task<> _welcome(Registration answer);
    void sync();

    Session* session_;
    AuthFrame* frame_;
    QPushButton* backButton_;
    QVBoxLayout* column_;
    QWidget* spinnerHolder_;
    Spinner* spinner_;
    QPointer<ErrorPanel> loadPanel_;
    QWidget* paused_;
    QWidget* chooser_ = nullptr;
    QWidget* formWidget_ = nullptr;

    std::optional<SignUpForm> form_; // set once the options have loaded
    std::optional<QString> loadError_;
    // One editor per text field, kept for the whole visit.
    QHash<QString, QWidget*> editors_;
    bool busy_ = false;
    quint64 attempt_ = 0; // counts requests, so that an abandoned one's answer is dropped
    bool loading_ = false;
    bool picking_ = false;
    bool showPassword_ = false;

    // The widgets of the form on show; `tabOrder_` in the order they are on screen.
    QList<QWidget*> tabOrder_;
    FormErrors* formError_ = nullptr;
    QHash<QString, AuthField*> textBoxes_;
    QList<Drop> drops_;
    QHash<QString, QCheckBox*> tickBoxes_;
    QHash<QString, QLabel*> tickErrors_;
    QList<QAction*> eyes_;
    QPushButton* docButton_ = nullptr;
    QLabel* docName_ = nullptr;
    QLabel* docError_ = nullptr;
    QPushButton* submit_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    bool syncing_ = false;
};
