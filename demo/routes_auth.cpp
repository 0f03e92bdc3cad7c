// Sign-in, the two-step code, sign-out, the user record, child profiles on a
// parent's computer, and the list of devices signed in.

#include "activity_words.h"
#include "records.h"
#include "secrets.h"
#include "service.h"
#include "sign_ins.h"

#include <thread>

namespace demo {

namespace {

// Used for an unknown email, an account without a password and a wrong password alike, so the
// answer does not tell which emails have accounts.
const char* const kWrongCredentials = "The email or password is not right.";
const char* const kTooManyTries = "Too many attempts. Wait 15 minutes and try again.";

ApiError tooManyTries(std::string message = kTooManyTries) {
    return ApiError(429, "too_many_attempts", std::move(message));
}

// The cast matters: passing a negative char to tolower is undefined, and bytes outside ASCII can
// be negative.
std::string lowered(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Waits as long as the earlier wrong passwords from this address or on this
// account ask for. One attempt at a time waits per address: a guesser cannot
// line up many at once.
void waitForTurn(SignInThrottle& throttle, const std::string& address, const std::string& account) {
    // With no delay due, the attempt goes straight on and takes no waiting place.
    const auto delay = throttle.delayFor(address, account, SignInThrottle::Clock::now());
    if (delay.count() == 0)
        return;
    if (!throttle.startWaiting(address))
        throw tooManyTries("Too many sign-in attempts at once. Wait a moment and try again.");
    // Gives the waiting place back however the method ends. Without it, an exception during the
    // sleep would leave the address blocked for later attempts.
    struct Done {
        SignInThrottle& throttle;
        const std::string& address;
        ~Done() { throttle.stopWaiting(address); }
    } done{throttle, address};
    std::this_thread::sleep_for(delay);
}

// An account without a passwordHash cannot sign in by password; login treats it like an unknown
// email.
struct Account {
    int64_t id = 0;
    std::optional<std::string> passwordHash;
    bool active = false;
    bool twoStep = false;
};

std::optional<Account> accountByEmail(Service& service, const std::string& email) {
    // Asks only whether a two-step secret exists, so the secret itself is not loaded during the
    // password step.
    Statement st = service.db.prepare(
        "SELECT id, password_hash, status, totp_secret IS NOT NULL FROM users WHERE email = ?");
    st.bind(email);
    if (!st.step())
        return std::nullopt;
    return Account{st.integer(0), st.optText(1), st.text(2) == "active", st.integer(3) != 0};
}

// Goes from delay to password check to counting, and only then looks at the account's status. With
// two-step on, the token issued here is limited until verify accepts a code.
Reply login(Service& service, Call& call) {
    const std::string email = trimmed(call.text("email"));
    const std::string password = call.text("password");
    FieldErrors errors;
    if (email.empty())
        errors.add("email", "Enter your email address.");
    if (password.empty())
        errors.add("password", "Enter your password.");
    errors.check();

    // Unknown e-mails are counted and delayed like known ones.
    const std::string account = lowered(email);
    const std::string address = call.remoteAddress();
    // The wait can be long and the hash check is slow by design, so both run inside
    // withoutDatabase.
    call.withoutDatabase([&] { waitForTurn(service.signIns, address, account); });

    const std::optional<Account> found = accountByEmail(service, email);
    const bool right = call.withoutDatabase([&] {
        if (found && found->passwordHash)
            return secretMatches(*found->passwordHash, password);
        // Spends the time of a real check when there is no hash to compare, so a quick refusal
        // does not give away that the account is missing.
        wasteAPasswordCheck(password);
        return false;
    });
    if (!right) {
        // A failure counts against both the address and the account, while the success below is
        // reported for the account alone.
        service.signIns.failed(address, account, SignInThrottle::Clock::now());
        throw ApiError(401, "invalid_credentials", kWrongCredentials);
    }
    service.signIns.succeeded(account);
    // Comes after the password check, so only someone who knows the password learns that the
    // account is suspended.
    if (!found->active)
        throw ApiError(403, "account_suspended",
                       "This account has been suspended. Contact support if you think this is a mistake.");

    const int64_t userId = found->id;
    const bool needsCode = found->twoStep;
    const Device device = Device::from(call);
    const std::string token = issueToken(service, userId, device, needsCode);
    logActivity(service, userId, "auth.signed_in", "user", userId, words::signedIn(device.name, needsCode),
                call.remoteAddress());
    // While a code is still needed the user is null, and the client gets the record from verify
    // instead.
    return Json{{"token", token},
                {"mfa_required", needsCode},
                {"user", needsCode ? Json(nullptr) : userRecord(service, userId)}};
}

// Turns the limited token from login into a full one. The same token stays in use, so the client
// has nothing to replace.
Reply verify(Service& service, Call& call) {
    const Caller& me = call.me();
    if (!me.awaitingCode) // already through: nothing left to check
        return Json{{"user", userRecord(service, me.userId, me.profileGuardianId)}};

    std::string code;
    // Authenticator apps often show the code in two groups, so "123 456" is read as "123456".
    for (char c : call.text("code"))
        if (c != ' ')
            code += c;
    FieldErrors errors;
    if (code.empty())
        errors.add("code", "Enter the 6-digit code from your authenticator app.");
    errors.check();

    // Counted per account, so that signing in afresh gives no new tries.
    const std::string key = "code:" + std::to_string(me.userId);
    const int64_t now = service.clock.unixNow();
    const char* const tooMany = "Too many wrong codes. Wait 15 minutes, then sign in again.";
    // Tested before the code, so even a right code is refused during a lock. The token is revoked
    // as well, which sends the user back to the password step.
    if (service.codeTries.locked(key, now)) {
        revokeToken(service, me.tokenId);
        throw tooManyTries(tooMany);
    }

    Statement st = service.db.prepare("SELECT totp_secret FROM users WHERE id = ?");
    st.bind(me.userId);
    const std::string sealed = st.step() ? st.text(0) : std::string();
    st.finish();
    const std::string secret = service.secrets.open(sealed).value_or("");
    if (!totpAccepts(secret, code, now)) {
        service.codeTries.failed(key, now);
        // Asked again right after counting, so the wrong code that reaches the limit ends this
        // sign-in at once and not on the next request.
        if (service.codeTries.locked(key, now)) {
            revokeToken(service, me.tokenId); // this sign-in has had its chances
            throw tooManyTries(tooMany);
        }
        const char* message = "That code is not right. Check your authenticator app and try again.";
        throw ApiError(422, "invalid_code", message, {{"code", message}});
    }
    service.codeTries.succeeded(key);
    // The token's lifetime starts afresh now that the code has been given, whatever expiry it had
    // while waiting.
    const TimePoint expires =
        service.clock.now() + std::chrono::duration_cast<std::chrono::seconds>(kTokenLifetime);
    // Clearing awaiting_code is what opens the remaining routes to this token and makes it appear
    // in the sessions list.
    service.db.run("UPDATE tokens SET awaiting_code = 0, expires_at = ? WHERE id = ?", isoTime(expires),
                   me.tokenId);
    logActivity(service, me.userId, "auth.two_step_passed", "user", me.userId, "Gave the two-step code",
                call.remoteAddress());
    return Json{{"user", userRecord(service, me.userId)}};
}

// Also open to a sign-in still waiting for its code, so a user can back out of that step.
Reply logout(Service& service, Call& call) {
    revokeToken(service, call.me().tokenId);
    return Json::object();
}

Reply me(Service& service, Call& call) {
    return userRecord(service, call.me().userId, call.me().profileGuardianId);
}

Reply profiles(Service& service, Call& call) {
    Json list = Json::array();
    // Someone who is not a parent gets an empty list here, while openProfile refuses them with an
    // error.
    if (!actsAsParent(service, call.me()))
        return list;
    // A child with a login of their own signs in with it; their profile is not
    // opened on a parent's computer (the children page offers it only to others).
    for (const ChildLink& child : childrenOf(service, call.me().userId))
        if (child.hasPin && !child.ownLogin)
            list.push_back({{"id", child.id},
                            {"name", child.name},
                            {"level", child.level},
                            {"class_year", child.classYear}});
    return list;
}

// Signs a child in on the parent's device with a PIN. The parent's own token is not revoked, so
// both sign-ins exist side by side until returnToParent ends the child's.
Reply openProfile(Service& service, Call& call) {
    const Caller& me = call.me();
    if (!actsAsParent(service, me))
        throw forbidden("Only a parent can open a child's profile.");
    const int64_t childId = call.id(1, "We could not find that child.");
    // Another family's child and an id that does not exist get the same answer.
    if (!isGuardianOf(service, me.userId, childId))
        throw notFound("We could not find that child.");

    const std::string pin = call.text("pin");
    FieldErrors errors;
    if (pin.empty())
        errors.add("pin", "Enter the profile PIN.");
    errors.check();

    // The third column is 1 only when the child has both an email and a password. With just one of
    // them the child cannot sign in alone, and the profile still opens by PIN.
    Statement st = service.db.prepare(R"(
        SELECT pin_hash, name, email IS NOT NULL AND password_hash IS NOT NULL FROM users WHERE id = ?)");
    st.bind(childId);
    if (!st.step())
        throw notFound("We could not find that child.");
    const std::optional<std::string> pinHash = st.optText(0);
    const std::string childName = st.text(1);
    const bool ownLogin = st.integer(2) != 0;
    st.finish();
    if (ownLogin)
        throw ApiError(409, "own_login", childName + " has an account of their own and signs in with it.");
    if (!pinHash)
        throw ApiError(409, "no_pin", "This child has no profile PIN yet. Add one on the website first.");

    // Counted per child and not per parent or device, so tries made by two guardians add up.
    const std::string key = "pin:" + std::to_string(childId);
    const int64_t now = service.clock.unixNow();
    if (service.pinTries.locked(key, now))
        throw tooManyTries("Too many wrong PINs. Wait 15 minutes and try again.");
    if (!call.withoutDatabase([&] { return secretMatches(*pinHash, pin); })) {
        service.pinTries.failed(key, now);
        const char* message = "That PIN is not right.";
        throw ApiError(422, "invalid_pin", message, {{"pin", message}});
    }
    service.pinTries.succeeded(key);

    // The child's sign-in lives on the parent's device.
    Statement device =
        service.db.prepare("SELECT device_name, platform, app_version FROM tokens WHERE id = ?");
    // Copies the device details from the parent's token. If that row is not found, the Device
    // keeps its default values.
    device.bind(me.tokenId);
    Device parentDevice;
    if (device.step())
        parentDevice = {device.text(0), device.text(1), device.text(2)};
    device.finish();
    // The last argument records which parent opened the profile; returnToParent later checks that
    // parent's password. No code is asked for, hence the false.
    const std::string token = issueToken(service, childId, parentDevice, false, me.userId);
    // Logged under the parent, who acted, with the child as the subject.
    logActivity(service, me.userId, "profile.opened", "user", childId, "Opened " + childName + "'s profile",
                call.remoteAddress());
    return Json{{"token", token}, {"user", userRecord(service, childId, me.userId)}};
}

// Asks for the parent's password so that a child cannot leave the profile alone. It ends the
// child's sign-in and issues no new token.
Reply returnToParent(Service& service, Call& call) {
    const Caller& me = call.me();
    if (!me.inChildProfile())
        throw ApiError(409, "not_in_profile", "This is not a child's profile.");

    const std::string password = call.text("password");
    FieldErrors errors;
    if (password.empty())
        errors.add("password", "Enter the parent's password.");
    errors.check();

    const std::string key = "return:" + std::to_string(me.tokenId);
    const int64_t now = service.clock.unixNow();
    if (service.parentPasswordTries.locked(key, now))
        throw tooManyTries();
    Statement st = service.db.prepare("SELECT password_hash FROM users WHERE id = ?");
    // Reading the guardian relies on the inChildProfile check at the top; keep that check first.
    st.bind(*me.profileGuardianId);
    const std::optional<std::string> hash = st.step() ? st.optText(0) : std::nullopt;
    st.finish();
    // A parent without a password hash is handled as a wrong password, and it counts as a failed
    // try.
    if (!hash || !call.withoutDatabase([&] { return secretMatches(*hash, password); })) {
        service.parentPasswordTries.failed(key, now);
        const char* message = "That password is not right.";
        throw ApiError(422, "invalid_password", message, {{"password", message}});
    }
    service.parentPasswordTries.succeeded(key);
    revokeToken(service, me.tokenId);
    logActivity(service, *me.profileGuardianId, "profile.closed", "user", me.userId, "Left a child's profile",
                call.remoteAddress());
    return Json::object();
}

Reply sessions(Service& service, Call& call) {
    // "id = ?3" is 1 for the token in use and 0 for the rest, so the current device comes first,
    // then the most recently used. Sign-ins that are revoked, expired or still waiting for a code
    // are left out.
    Statement st = service.db.prepare(R"(
        SELECT id, platform, device_name, signed_in_at, last_used_at, app_version
        FROM tokens
        WHERE user_id = ?1 AND revoked_at IS NULL AND expires_at > ?2 AND awaiting_code = 0
        ORDER BY id = ?3 DESC, last_used_at DESC, id DESC)");
    st.bind(call.me().userId, service.nowText(), call.me().tokenId);
    Json list = Json::array();
    while (st.step())
        list.push_back({{"id", st.integer(0)},
                        {"platform", st.text(1)},
                        {"device_name", st.text(2)},
                        {"signed_in_at", st.text(3)},
                        {"last_used_at", st.text(4)},
                        {"app_version", st.text(5)},
                        {"current", st.integer(0) == call.me().tokenId}});
    return list;
}

Reply revokeSession(Service& service, Call& call) {
    const int64_t id = call.id(1, "We could not find that sign-in.");
    // The user_id condition keeps callers to their own sign-ins; an id that is someone else's,
    // already revoked or expired is not found.
    const bool own = service.db.scalar(R"(
        SELECT COUNT(*) FROM tokens WHERE id = ? AND user_id = ? AND revoked_at IS NULL AND expires_at > ?)",
                                       id, call.me().userId, service.nowText()) > 0;
    if (!own)
        throw notFound("We could not find that sign-in.");
    // The token in use is not excluded, so giving its own id signs the caller out.
    revokeToken(service, id);
    logActivity(service, call.me().userId, "auth.device_signed_out", "token", id, "Signed out another device",
                call.remoteAddress());
    return Json::object();
}

} // namespace

void addAuthRoutes(Service& service) {
    // Holds the service by reference, so the service must outlive this helper; withService is
    // given the same object for each route.
    auto bound = [&service](auto handler) { return withService(service, handler); };
    service.post("/auth/login", Access::Open, bound(login));
    // Verify and logout are the two routes a sign-in can use before its code is accepted; login
    // needs no sign-in, and the rest need a finished one.
    service.post("/auth/verify", Access::SignedInOrAwaitingCode, bound(verify));
    service.post("/auth/logout", Access::SignedInOrAwaitingCode, bound(logout));
    service.get("/me", Access::SignedIn, bound(me));
    service.get("/profiles", Access::SignedIn, bound(profiles));
    service.post("/profiles/return", Access::SignedIn, bound(returnToParent));
    service.post("/profiles/{}/open", Access::SignedIn, bound(openProfile));
    service.get("/sessions", Access::SignedIn, bound(sessions));
    service.post("/sessions/{}/revoke", Access::SignedIn, bound(revokeSession));
}

} // namespace demo
