#pragma once
// Who is signed in. The Session owns the Api, keeps the bearer token in the
// SecureTokenStore between runs, holds the signed-in user's record (`me`) and
// tells its listeners through the one signal `changed()` whenever any of that
// changes. Pages never switch the signed-in state themselves: they call the
// operations below and the root gate follows `changed()`.
//
// States, as the gate reads them: !ready() starting; offline(); needsCode();
// !me() signed out; me() signed in (keyed by me's `id`).

#include "session/secure_token_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <memory>
#include <optional>

class Api;
class Record;

class Session : public QObject {
    Q_OBJECT
public:
    // Takes ownership of `api` and sets its onExpired to `_expired`. `storeWait`
    // bounds each wait on the credential store.
    explicit Session(Api* api, QObject* parent = nullptr,
                     std::chrono::milliseconds storeWait = SecureTokenStore::defaultWait);
    // A session on a network client of its own for `site`, trusting the system's
    // certificate authorities and `authorities` besides.
    static Session* forSite(const QString& site, const QList<QSslCertificate>& authorities, QObject* parent);
    ~Session() override;

    Api& api() const { return *api_; }
    SecureTokenStore& store() { return store_; }

    bool ready() const { return ready_; }
    bool offline() const { return offline_; }
    bool needsCode() const { return needsCode_; }
    // One sentence for the next offline panel or sign-in page.
    const std::optional<QString>& notice() const { return notice_; }
    // The signed-in user's record; null when nobody is signed in or a code is awaited.
    const Record* me() const { return me_.get(); }

    // Derived from `me` on each call.
    bool childProfile() const;
    bool isParent() const;
    qint64 unread() const;
    QList<Record> schools() const;         // approved memberships of type "school"
    QList<Record> learningSchools() const; // those of schools() with "inst.learning"

    // Reads the stored token and the user's record; ends the starting state.
    QCoro::Task<> restore();
    // Service errors reach the caller as ApiException and change nothing.
    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> verify(QString code);
    // Goes ahead on this computer when the service cannot be reached.
    QCoro::Task<> signOut();
    // Reads `me` again; an error leaves `me` as it was.
    QCoro::Task<> refresh();
    // A parent opens a child's profile on this computer with the child's PIN.
    QCoro::Task<> openChild(qint64 id, QString pin);
    // Leaves a child's profile with the parent's password.
    QCoro::Task<> returnToParent(QString password);
    // Signs in with a token and record from registration.
    QCoro::Task<> adopt(QString token, Record user);
    // A changed copy of `me` with the new unread count; nothing while signed out.
    void setUnread(qint64 count);

signals:
    void changed();

private:
    // The Api's onExpired: a 401 while signed in. Returns at once, finishes later.
    void _expired();
    // Signed out on this computer: token and `me` forgotten, "token" removed.
    QCoro::Task<> _clear();
    QCoro::Task<> _expiredLater();
    QCoro::Task<> _useToken(QString token);

    Api* api_;
    SecureTokenStore store_;
    bool ready_ = false;
    bool needsCode_ = false;
    bool offline_ = false;
    std::unique_ptr<const Record> me_;
    std::optional<QString> notice_;
    bool signingOut_ = false; // a sign-out is under way
    bool expiring_ = false;   // an expiry is under way
    quint64 epoch_ = 0;       // counts sign-outs, so an expiry can tell it was overtaken
};
