/*
 * Hashes and checks passwords and PINs, makes random tokens and two-step secrets, and works out
 * and checks two-step codes. initSecrets() has to succeed before the functions that rest on
 * libsodium are used. Password hashing and checking pass through one gate shared by the whole
 * process, while codes go from base32 text to raw key bytes and then through codeForStep().
 */
#include "secrets.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace demo {

namespace {
// Interactive-grade Argon2id with a smaller memory cost than libsodium's
// interactive preset, so that signing in stays quick.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = size_t(16) << 20;

// Lets a few hashes be worked out at once; the others wait their turn, in order.
class HashGate {
public:
    // hardware_concurrency() may give 0 when the number is unknown; the clamp turns that into two
    // places.
    HashGate()
        : free_(int(std::clamp(std::thread::hardware_concurrency(), 2u, 4u))) {}
    void enter() {
        std::unique_lock lock(mutex_);
        if (free_ > 0 && waiting_.empty()) {
            --free_;
            return;
        }
        // Lives on the waiting thread's stack. That works because leave() takes it out of the
        // queue as it admits it, and enter() does not return before then.
        Waiter me;
        waiting_.push_back(&me);
        // Testing the flag keeps a spurious wake-up from passing the gate.
        me.turn.wait(lock, [&] { return me.admitted; });
    }
    void leave() {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            ++free_;
            return;
        }
        Waiter* next = waiting_.front(); // the place passes straight to the next in line
        waiting_.pop_front();
        next->admitted = true;
        // Notified with the mutex still held, so the waiter cannot return and destroy its
        // condition variable in the meantime.
        next->turn.notify_one();
    }

private:
    struct Waiter {
        std::condition_variable turn;
        bool admitted = false;
    };
    std::mutex mutex_;
    std::deque<Waiter*> waiting_;
    int free_;
};

HashGate& hashGate() {
    static HashGate gate;
    return gate;
}

// Gives the place back even when hashing throws.
struct ThroughTheGate {
    ThroughTheGate() { hashGate().enter(); }
    ~ThroughTheGate() { hashGate().leave(); }
    ThroughTheGate(const ThroughTheGate&) = delete;
    ThroughTheGate& operator=(const ThroughTheGate&) = delete;
};

std::string hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High half first: byte 0xa5 becomes "a5".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
} // namespace

bool initSecrets() {
    // A repeated call gives 1, which counts as success.
    return sodium_init() >= 0;
}

std::string hashSecret(std::string_view secret) {
    char out[crypto_pwhash_STRBYTES];
    ThroughTheGate gate;
    if (crypto_pwhash_str_alg(out, secret.data(), secret.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Not enough memory to hash a password.");
    return out;
}

bool secretMatches(const std::string& hash, std::string_view secret) {
    // Without a stored hash no secret matches, not even an empty one.
    if (hash.empty())
        return false;
    ThroughTheGate gate;
    return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

void wasteAPasswordCheck(std::string_view secret) {
    // Made once, with the same limits as real passwords, so that checking against it costs the
    // same.
    static const std::string standIn = hashSecret("no account has this password");
    secretMatches(standIn, secret);
}

std::string newTotpSecret() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    unsigned char bytes[20];
    randombytes_buf(bytes, sizeof bytes);
    std::string text;
    uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char byte : bytes) {
        // Takes in 8 bits and gives out 5 at a time. Bits already written stay above the low ones
        // and are masked off by 31.
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text += alphabet[(buffer >> bits) & 31];
        }
    }
    sodium_memzero(bytes, sizeof bytes);
    return text; // 160 bits are exactly 32 letters: no padding
}

std::string newToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 32 bytes make 43 characters, and the length includes the closing zero.
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return std::string("odt_") + text;
}

std::string tokenDigest(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    // Unsalted, so that the same token leads to the same digest each time and can be matched with
    // the stored one.
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return hex(digest, sizeof digest);
}

std::optional<std::string> base32Decode(std::string_view text) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=' || c == ' ')
            continue;
        const char u = char(std::toupper(static_cast<unsigned char>(c)));
        int value;
        if (u >= 'A' && u <= 'Z')
            value = u - 'A';
        else if (u >= '2' && u <= '7')
            value = u - '2' + 26;
        else
            return std::nullopt;
        buffer = (buffer << 5) | uint32_t(value);
        bits += 5;
        // At most 7 bits are left over before 5 more arrive, so one byte per letter is enough.
        // Bits left at the end are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xff);
        }
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

namespace {
std::string codeForStep(const std::string& key, uint64_t step) {
    unsigned char message[8];
    // Writes the step with its highest byte first, as the HMAC message requires.
    for (int i = 7; i >= 0; --i) {
        message[i] = static_cast<unsigned char>(step & 0xff);
        step >>= 8;
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macSize = 0;
    if (!HMAC(EVP_sha1(), key.data(), int(key.size()), message, sizeof message, mac, &macSize) ||
        macSize < 20)
        throw std::runtime_error("Could not compute a two-step code.");
    // The low four bits pick an offset from 0 to 15, so the four bytes read end at index 18 at
    // most, inside a 20-byte SHA-1 result.
    const int offset = mac[macSize - 1] & 0x0f;
    const uint32_t binary = (uint32_t(mac[offset] & 0x7f) << 24) | (uint32_t(mac[offset + 1]) << 16) |
                            (uint32_t(mac[offset + 2]) << 8) | uint32_t(mac[offset + 3]);
    char code[8];
    // Leading zeros stay: 1234 becomes "001234".
    std::snprintf(code, sizeof code, "%06u", binary % 1000000u);
    return code;
}
} // namespace

std::string totpCode(std::string_view base32Secret, int64_t unixSeconds) {
    const auto key = base32Decode(base32Secret);
    if (!key)
        throw std::runtime_error("The two-step secret is not valid base32.");
    return codeForStep(*key, uint64_t(unixSeconds / 30));
}

bool totpAccepts(std::string_view base32Secret, std::string_view code, int64_t unixSeconds) {
    const auto key = base32Decode(base32Secret);
    // The length is checked first because the comparison below reads six bytes.
    if (!key || code.size() != 6)
        return false;
    const int64_t step = unixSeconds / 30;
    bool match = false;
    for (int64_t s = step - 1; s <= step + 1; ++s) // no early exit: same work for every code
        match |= sodium_memcmp(codeForStep(*key, uint64_t(s)).data(), code.data(), 6) == 0;
    return match;
}

} // namespace demo
