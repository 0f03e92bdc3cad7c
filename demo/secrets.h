#pragma once
// Passwords, profile PINs, sign-in tokens and two-step codes. Passwords and PINs
// are kept only as Argon2id hashes and tokens only as SHA-256 digests; the
// two-step secret has to stay readable, since the codes are computed from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

// Prepares libsodium; false when it cannot be used.
bool initSecrets();

// An Argon2id hash string of the secret (salted, with its cost in the text).
// Every password and PIN is hashed at the same cost, so that how long a check
// takes tells nothing about the account. Only a few hashes are worked out at
// once: each takes 16 MB, and many sign-ins at once must not take gigabytes.
std::string hashSecret(std::string_view secret);
bool secretMatches(const std::string& hash, std::string_view secret);
// Takes as long as checking a password against a hash, for an e-mail that has
// no account, so that the answer time does not tell which accounts exist.
void wasteAPasswordCheck(std::string_view secret);

// A fresh bearer token and the digest under which it is stored.
std::string newToken();
std::string tokenDigest(std::string_view token);

// A fresh two-step secret: 160 random bits in base32, as authenticator apps take them.
std::string newTotpSecret();

// RFC 6238 codes: HMAC-SHA1, 30-second steps, 6 digits, the secret in base32.
std::optional<std::string> base32Decode(std::string_view text);
std::string totpCode(std::string_view base32Secret, int64_t unixSeconds);
// Accepts the code of the current step and of one step either side, so a code
// typed as it changes still works.
bool totpAccepts(std::string_view base32Secret, std::string_view code, int64_t unixSeconds);

} // namespace demo
