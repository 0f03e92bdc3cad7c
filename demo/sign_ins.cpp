/*
 * Turns a sign-in into a stored token row and writes rows of the activity log. Device::from tidies
 * what the app reports, issueToken stores it beside the digest of a fresh token and returns the
 * token itself, and revokeToken later stamps that row. Times come from the service's clock, so
 * shifting it moves expiry too.
 */
#include "sign_ins.h"

#include "secrets.h"
#include "service.h"
#include "text.h"

namespace demo {

std::string trimmed(std::string text) {
    const char* space = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return "";
    // For two spaces, "ab" and a space, first is 2 and the last kept index is 3, so 3 - 2 + 1 = 2
    // characters remain.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

namespace {
std::string limited(const std::string& text, size_t size) {
    return firstCharacters(text, size);
}
} // namespace

Device Device::from(const Call& call) {
    Device device;
    // Trimming comes before cutting, so leading blanks don't use up the 100 characters.
    device.name = limited(trimmed(call.text("device_name")), 100);
    if (device.name.empty())
        device.name = "Unknown device";
    device.platform = limited(trimmed(call.text("platform")), 20);
    // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes;
    // hence the cast.
    for (char& c : device.platform)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    device.appVersion = limited(trimmed(call.text("app_version")), 20);
    return device;
}

std::string issueToken(Service& service, int64_t userId, const Device& device, bool awaitingCode,
                       std::optional<int64_t> profileGuardianId) {
    const TimePoint now = service.clock.now();
    const TimePoint expires = awaitingCode
                                  ? now + std::chrono::duration_cast<std::chrono::seconds>(kCodeWait)
                                  : now + std::chrono::duration_cast<std::chrono::seconds>(kTokenLifetime);
    const std::string token = newToken();
    service.db.run(R"(
        INSERT INTO tokens (user_id, token_hash, device_name, platform, app_version, signed_in_at, last_used_at,
                            expires_at, awaiting_code, profile_guardian_id)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                   userId, tokenDigest(token), device.name, device.platform, device.appVersion, isoTime(now),
                   isoTime(now), isoTime(expires), awaitingCode, profileGuardianId);
    return token;
}

void revokeToken(Service& service, int64_t tokenId) {
    // A token already revoked keeps its first revocation time.
    service.db.run("UPDATE tokens SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL", service.nowText(),
                   tokenId);
}

void logActivity(Service& service, std::optional<int64_t> actorId, const std::string& action,
                 const std::string& subjectType, std::optional<int64_t> subjectId,
                 const std::string& description, const std::string& ip) {
    service.db.run(R"(
        INSERT INTO activity (actor_id, action, subject_type, subject_id, description, ip, created_at)
        VALUES (?, ?, ?, ?, ?, ?, ?))",
                   actorId, action, subjectType, subjectId, description, ip, service.nowText());
}

} // namespace demo
