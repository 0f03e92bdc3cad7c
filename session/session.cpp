/*
 * Carries the signed-in state through its changes: each operation asks the service through the
 * Api, puts the answered token in use with _useToken() where there is one, replaces the user's
 * record and emits changed(). An expired token takes a path of its own: the Api calls _expired(),
 * which queues _expiredLater(), and that goes back to a stored parent token or ends in _clear().
 * The operations are coroutines, and the session may be destroyed while one is suspended, so each
 * looks at its QPointer before it touches a member again. A sign-out raises epoch_, which makes an
 * expiry still under way stop.
 */
#include "session/session.h"

#include "api/api.h"
#include "api/json.h"
#include "session/log.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The user record as the session keeps it: a copy of its own, or none.
std::unique_ptr<const Record> _recordOf(std::optional<Record> user) {
    // The record is const and held by pointer, so a change replaces it whole and never edits it in
    // place.
    return user ? std::make_unique<const Record>(std::move(*user)) : nullptr;
}

// The keys also name the files of older versions, here "token.dat"; with another key a stored
// sign-in would no longer be found.
const QString _tokenKey = u"token"_s;
// Filled while a child's profile is open, with the token to go back to.
const QString _parentTokenKey = u"parent_token"_s;

// A list of texts holds `text` when one of its items is that text. Absent and
// null count as empty; any other value that is not a list is a type error.
bool _textsHold(const JsonRef& value, std::string_view text) {
    if (value.isNull())
        return false;
    if (!value->is_array())
        throw JsonTypeError("expected a list of texts, got " + std::string(value->type_name()));
    // Items that are not strings are skipped, because get_ref would throw on them.
    return std::any_of(value->begin(), value->end(), [text](const Json& item) {
        return item.is_string() && item.get_ref<const std::string&>() == text;
    });
}

bool _is(const JsonRef& value, std::string_view text) {
    return value->is_string() && value->get_ref<const std::string&>() == text;
}

} // namespace

Session::Session(Api* api, QObject* parent, std::chrono::milliseconds storeWait)
    : QObject(parent)
    , api_(api)
    , store_(storeWait) {
    Q_ASSERT(api_);
    // As a child object the Api is deleted together with the session.
    api_->setParent(this);
    api_->onExpired = [this] { _expired(); };
}

Session* Session::forSite(const QString& site, const QList<QSslCertificate>& authorities, QObject* parent) {
    auto* api = new Api(new QNetworkAccessManager, site);
    // Added before the Session exists, so that its first request already trusts them.
    if (!authorities.isEmpty())
        api->trustAuthorities(authorities);
    return new Session(api, parent);
}

Session::~Session() {
    // The Api is deleted by the QObject destructor, after this class's members are gone. The
    // callback holds a bare `this`, so it has to be cut first.
    api_->onExpired = nullptr;
}

bool Session::childProfile() const {
    return me_ && me_->b("acting_child_profile");
}

// An open child's profile is not a parent, whatever permissions its record lists. Throws
// JsonTypeError when the permissions are neither absent nor a list.
bool Session::isParent() const {
    return me_ && _textsHold(me_->value("personal_permissions"), "guardian.children") && !childProfile();
}

qint64 Session::unread() const {
    return me_ ? me_->i("unread_notifications") : 0;
}

// Returns copies, so the list stays valid when `me_` is replaced.
QList<Record> Session::schools() const {
    QList<Record> out;
    if (!me_)
        return out;
    for (const Record& item : me_->list("institutions"))
        if (_is(item.value("type"), "school") && _is(item.value("status"), "approved"))
            out.append(item);
    return out;
}

QList<Record> Session::learningSchools() const {
    QList<Record> out;
    for (const Record& school : schools())
        if (_textsHold(school.value("permissions"), "inst.learning"))
            out.append(school);
    return out;
}

QCoro::Task<> Session::restore() {
    QPointer<Session> self = this;
    // A retry from the offline panel starts from a clean slate: the last
    // attempt's sentence must not outlive it on the sign-in page.
    if (offline_)
        notice_.reset();
    offline_ = false;

    const std::optional<QString> token = co_await store_.read(_tokenKey);
    if (!self)
        co_return;
    qCDebug(lcSession) << (token ? "token read" : "no token stored");
    if (token) {
        // Must come before the request, which is made with this token.
        api_->setToken(*token);
        std::optional<ApiException> failure;
        try {
            const JsonRef data = co_await api_->get(u"/me"_s);
            if (!self)
                co_return;
            me_ = _recordOf(asMap(data));
        } catch (const ApiException& error) {
            // A catch block may not contain co_await, so the error is copied here and _clear() is
            // awaited further down.
            failure = error;
        }
        if (!self)
            co_return;
        if (failure) {
            // The token stays in use, because verify() needs it for its own request.
            if (failure->code() == "mfa_required"_L1)
                needsCode_ = true;
            else if (failure->status() == 401)
                co_await _clear();
            if (!self)
                co_return;
            // Only the notice and the flag change; the token stays stored, so a later restore()
            // can try it again. A status of 503 lands here, a 401 does not unless its code is
            // "offline".
            if (failure->code() == "offline"_L1 || failure->status() >= 500) {
                offline_ = true;
                notice_ = failure->message();
            }
        }
    }
    qCDebug(lcSession) << "restored:"
                       << (me_          ? "signed in"
                           : needsCode_ ? "code needed"
                           : offline_   ? "offline"
                                        : "signed out");
    ready_ = true;
    emit changed();
}

// A refused sign-in throws out of the post, before any member has changed.
QCoro::Task<> Session::signIn(QString email, QString password) {
    QPointer<Session> self = this;
    // Only the email is trimmed; spaces in a password may be part of it.
    const Json body{{"email", utf8(email.trimmed())},
                    {"password", utf8(password)},
                    {"device_name", utf8(Api::deviceName())},
                    {"platform", "macos"},
                    {"app_version", "2.1.0"}};
    const Record answer = asMap(co_await api_->post(u"/auth/login"_s, body));
    if (!self)
        co_return;
    // Put in use even when a code is still needed, since the request in verify() goes out with it.
    co_await _useToken(answer.s("token"));
    if (!self)
        co_return;
    needsCode_ = answer.b("mfa_required");
    me_ = needsCode_ ? nullptr : _recordOf(answer.obj("user"));
    qCDebug(lcSession) << "signed in" << (needsCode_ ? "and waiting for the two-step code" : "");
    notice_.reset();
    emit changed();
}

QCoro::Task<> Session::verify(QString code) {
    QPointer<Session> self = this;
    // A code typed as "123 456" is sent as "123456".
    code.remove(u' ');
    const Json body{{"code", utf8(code)}};
    const Record answer = asMap(co_await api_->post(u"/auth/verify"_s, body));
    if (!self)
        co_return;
    me_ = _recordOf(answer.obj("user"));
    needsCode_ = false;
    emit changed();
}

QCoro::Task<> Session::signOut() {
    QPointer<Session> self = this;
    // A 401 to the sign-out itself must not bring a parent back or set a notice:
    // the user asked to leave.
    ++epoch_;
    // Raised before the request, so that _expired() ignores a 401 that answers it.
    signingOut_ = true;
    try {
        co_await api_->post(u"/auth/logout"_s);
    } catch (const ApiException&) {
        // Signing out on this computer goes ahead when the service cannot be
        // reached or the token has already expired.
    }
    if (!self)
        co_return;
    // Removed as well, or a later expiry would find it and sign the parent in again.
    co_await store_.write(_parentTokenKey, std::nullopt);
    if (!self)
        co_return;
    co_await _clear();
    if (self)
        signingOut_ = false;
}

QCoro::Task<> Session::refresh() {
    QPointer<Session> self = this;
    const JsonRef data = co_await api_->get(u"/me"_s);
    if (!self)
        co_return;
    me_ = _recordOf(asMap(data));
    emit changed();
}

// A wrong PIN throws from the post, while the parent's token and record are still in place.
QCoro::Task<> Session::openChild(qint64 id, QString pin) {
    QPointer<Session> self = this;
    const Json body{{"pin", utf8(pin)}};
    const Record answer = asMap(co_await api_->post(u"/profiles/%1/open"_s.arg(id), body));
    if (!self)
        co_return;
    // Must run before _useToken(), which replaces the parent's token in the Api; afterwards it
    // could no longer be read from there.
    co_await store_.write(_parentTokenKey, api_->token());
    if (!self)
        co_return;
    co_await _useToken(answer.s("token"));
    if (!self)
        co_return;
    const JsonRef data = co_await api_->get(u"/me"_s);
    if (!self)
        co_return;
    me_ = _recordOf(asMap(data));
    emit changed();
}

QCoro::Task<> Session::returnToParent(QString password) {
    QPointer<Session> self = this;
    const Json body{{"password", utf8(password)}};
    // Still sent with the child's token; the parent's is fetched only once the service has
    // accepted the password.
    co_await api_->post(u"/profiles/return"_s, body);
    if (!self)
        co_return;
    const std::optional<QString> parentToken = co_await store_.read(_parentTokenKey);
    if (!self)
        co_return;
    co_await store_.write(_parentTokenKey, std::nullopt);
    if (!self)
        co_return;
    // With no parent token to go back to, the only way out of the child's profile is a full
    // sign-out.
    if (!parentToken) {
        co_await _clear();
        co_return;
    }
    co_await _useToken(*parentToken);
    if (!self)
        co_return;
    std::optional<ApiException> failure;
    JsonRef data;
    try {
        data = co_await api_->get(u"/me"_s);
    } catch (const ApiException& error) {
        failure = error;
    }
    if (!self)
        co_return;
    if (failure) {
        if (failure->status() == 401)
            co_return; // the Api has already run _expired, which signs out with the notice
        throw *failure;
    }
    me_ = _recordOf(asMap(data));
    emit changed();
}

// Asks the service for nothing: the given record is taken as it is.
QCoro::Task<> Session::adopt(QString token, Record user) {
    QPointer<Session> self = this;
    co_await _useToken(std::move(token));
    if (!self)
        co_return;
    needsCode_ = false;
    me_ = _recordOf(std::move(user));
    notice_.reset();
    emit changed();
}

void Session::setUnread(qint64 count) {
    if (!me_)
        return;
    // Replacing the record deletes the old one, so a pointer taken from me() earlier must not be
    // used after this.
    me_ = _recordOf(me_->with("unread_notifications", count));
    emit changed();
}

void Session::_expired() {
    if (!me_ && !needsCode_)
        return; // nobody was signed in, as during restore
    if (signingOut_ || expiring_)
        return; // already on the way out; overlapping 401s are one expiry
    qCDebug(lcSession) << "the token in use expired";
    notice_ = u"You have been signed out. Please sign in again."_s;
    // Raised before the switch is queued: of three requests that fail together, the first queues
    // it and the other two return above. _expiredLater() lowers it on its way out.
    expiring_ = true;
    // The caller gets its error first; the switch follows on the next turn of the event loop.
    QMetaObject::invokeMethod(
        this, [this] { _expiredLater(); }, Qt::QueuedConnection);
}

// A stored parent token means a child's profile was open, so the parent is signed in again;
// without one the user is signed out.
QCoro::Task<> Session::_expiredLater() {
    QPointer<Session> self = this;
    // If this is 3 and signOut() makes it 4 during a wait, the next check stops before it touches
    // a token the sign-out has dealt with.
    const quint64 epoch = epoch_;
    const auto overtaken = [&] { return !self || epoch_ != epoch; }; // the user signed out meanwhile
    const auto done = [&] {
        if (self)
            expiring_ = false;
    };

    const std::optional<QString> parentToken = co_await store_.read(_parentTokenKey);
    if (overtaken())
        co_return done();
    if (!parentToken) {
        co_await _clear();
        co_return done();
    }
    // Taken out of its slot before use, so that a later expiry of this same token finds none and
    // signs out instead of trying it again.
    co_await store_.write(_parentTokenKey, std::nullopt);
    if (overtaken())
        co_return done();
    co_await _useToken(*parentToken);
    if (overtaken())
        co_return done();

    bool failed = false;
    JsonRef data;
    try {
        // `expiring_` is still set, so a 401 here makes _expired() return at once and `failed`
        // alone decides what follows.
        data = co_await api_->get(u"/me"_s);
    } catch (const ApiException&) {
        failed = true;
    }
    if (overtaken())
        co_return done();
    if (failed) {
        co_await _clear(); // signed out, with the notice
        co_return done();
    }
    me_ = _recordOf(asMap(data));
    // The parent is signed in again, so the sentence about being signed out no longer holds.
    notice_.reset();
    // Lowered before the signal: a listener may send requests at once, and a 401 to one of those
    // has to count as a new expiry.
    done();
    emit changed();
}

// Forgets the token and record before the first wait, so nothing here counts as signed in while
// the store is slow. It leaves `notice_` alone, so the sentence from _expired() reaches the
// sign-in page, and leaves the parent token to its callers.
QCoro::Task<> Session::_clear() {
    QPointer<Session> self = this;
    api_->setToken(std::nullopt);
    me_.reset();
    needsCode_ = false;
    co_await store_.write(_tokenKey, std::nullopt);
    if (self)
        emit changed();
}

// The Api gets its copy first, because the next line moves the text away. No changed() is sent
// here; callers send it once the record matches the token.
QCoro::Task<> Session::_useToken(QString token) {
    api_->setToken(token);
    co_await store_.write(_tokenKey, std::move(token));
}
