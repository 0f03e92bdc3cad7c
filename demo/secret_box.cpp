/*
 * Holds one secretbox key, kept in a file, and uses it to turn text into a sealed line of base64
 * and back. A box comes from create(), which makes the key and its file, or from load(), which
 * checks the file before reading it. Trouble with the file throws, while text that does not open
 * gives an empty result. The key bytes are wiped when a box is destroyed or moved from.
 */
#include "secret_box.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace demo {

namespace {
const std::string kVersion = "sb1:";

std::string why() {
    return std::strerror(errno);
}

// Closes the descriptor on each way out of the caller, thrown errors included.
struct File {
    int fd;
    ~File() {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

SecretBox::SecretBox() = default;

SecretBox::~SecretBox() {
    sodium_memzero(key_.data(), key_.size());
}

// Copies the key, then wipes the source, which must not seal or open anything afterwards.
SecretBox::SecretBox(SecretBox&& other) noexcept
    : key_(other.key_) {
    sodium_memzero(other.key_.data(), other.key_.size());
}

SecretBox& SecretBox::operator=(SecretBox&& other) noexcept {
    if (this != &other) {
        key_ = other.key_;
        sodium_memzero(other.key_.data(), other.key_.size());
    }
    return *this;
}

SecretBox SecretBox::create(const std::string& path) {
    SecretBox box;
    crypto_secretbox_keygen(box.key_.data());
    // Made for its owner alone from the start; never over an existing file or a link.
    File file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (file.fd < 0)
        throw SecretBoxError("Cannot create the key file " + path + ": " + why() + ".");
    // fchmod sets the mode exactly, whatever the umask took away at open. A short write counts as
    // a failure too.
    if (::fchmod(file.fd, 0600) != 0 ||
        ::write(file.fd, box.key_.data(), box.key_.size()) != ssize_t(box.key_.size()) ||
        ::fsync(file.fd) != 0) {
        // Taken before unlink, which may overwrite errno.
        const std::string reason = why();
        ::unlink(path.c_str());
        throw SecretBoxError("Cannot write the key file " + path + ": " + reason + ".");
    }
    return box;
}

SecretBox SecretBox::load(const std::string& path) {
    File file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (file.fd < 0)
        throw SecretBoxError("Cannot read the key file " + path + " of the two-step secrets: " + why() +
                             ". Start with --reset to rebuild the demo data.");
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size != off_t(crypto_secretbox_KEYBYTES))
        throw SecretBoxError("The key file " + path + " is not a key of orlavi-demo.");
    // 077 covers the bits of the group and of others: mode 0640 leaves 040 and is refused.
    if ((info.st_mode & 077) != 0 || info.st_uid != ::geteuid())
        throw SecretBoxError("The key file " + path +
                             " may be read or changed by others. Make it its owner's alone (chmod 600).");
    SecretBox box;
    if (::read(file.fd, box.key_.data(), box.key_.size()) != ssize_t(box.key_.size()))
        throw SecretBoxError("Cannot read the key file " + path + ": " + why() + ".");
    return box;
}

std::string SecretBox::seal(std::string_view plain) const {
    // Nonce, authentication tag and ciphertext lie in a row: 32 letters take 24 + 16 + 32 = 72
    // bytes, which is 96 characters in base64.
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key_.data());
    std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts a closing zero, which is cut off here.
    text.resize(std::strlen(text.c_str()));
    return kVersion + text;
}

std::optional<std::string> SecretBox::open(std::string_view sealed) const {
    if (sealed.substr(0, kVersion.size()) != kVersion)
        return std::nullopt;
    sealed.remove_prefix(kVersion.size());
    std::vector<unsigned char> bytes(sealed.size());
    size_t size = 0;
    // The minimum size keeps the two subtractions below from wrapping around.
    if (sodium_base642bin(bytes.data(), bytes.size(), sealed.data(), sealed.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        size < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const unsigned char* nonce = bytes.data();
    const size_t cipherSize = size - crypto_secretbox_NONCEBYTES;
    std::string plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    // Checks the tag before giving any text, so a changed byte or another key ends here.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce, key_.data()) != 0)
        return std::nullopt;
    return plain;
}

} // namespace demo
