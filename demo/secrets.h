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

// How much work a hash takes. The hash text records its own cost, so both kinds
// verify the same way.
enum class HashCost {
    Interactive, // passwords and PINs that people choose
    Seed,        // the demo accounts, whose passwords are published anyway: seeding stays quick
};

// An Argon2id hash string of the secret (salted, with its cost in the text).
std::string hashSecret(std::string_view secret, HashCost cost = HashCost::Interactive);
bool secretMatches(const std::string& hash, std::string_view secret);

// A fresh bearer token and the digest under which it is stored.
std::string newToken();
std::string tokenDigest(std::string_view token);

// RFC 6238 codes: HMAC-SHA1, 30-second steps, 6 digits, the secret in base32.
std::optional<std::string> base32Decode(std::string_view text);
std::string totpCode(std::string_view base32Secret, int64_t unixSeconds);
// Accepts the code of the current step and of one step either side, so a code
// typed as it changes still works.
bool totpAccepts(std::string_view base32Secret, std::string_view code, int64_t unixSeconds);

} // namespace demo
