#pragma once
// The two-step secrets are the one secret the service must be able to read back
// (the codes are worked out from them), so they are kept sealed: encrypted and
// authenticated (libsodium's secretbox, a fresh random nonce each time) with a
// key held in a file of its own beside the database, readable by its owner only.
// A copy of the database alone gives no codes.

#include <sodium.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace demo {

class SecretBoxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SecretBox {
public:
    // The key file that goes with a database.
    static std::string keyPathFor(const std::string& databasePath) { return databasePath + ".key"; }

    // Makes a new key and writes it to `path`, which must not exist yet.
    static SecretBox create(const std::string& path);
    // Reads the key from `path`; refuses a file that others may read or change.
    static SecretBox load(const std::string& path);

    ~SecretBox();
    SecretBox(SecretBox&& other) noexcept;
    SecretBox& operator=(SecretBox&& other) noexcept;
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;

    std::string seal(std::string_view plain) const;
    // The sealed text opened, or nothing when it was not sealed with this key or was changed.
    std::optional<std::string> open(std::string_view sealed) const;

private:
    SecretBox();
    std::array<unsigned char, crypto_secretbox_KEYBYTES> key_{};
};

} // namespace demo
