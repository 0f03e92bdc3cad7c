/*
 * Makes a self-signed authority certificate and a server certificate signed by it with OpenSSL,
 * and hands both to Qt as PEM text held in memory. TestAuthority::make keeps the order that
 * signing needs: the authority's key and certificate come first, because the server certificate
 * takes its issuer name and signature from them. Keys, certificates and memory buffers sit in
 * unique_ptr aliases with their own free functions, so they are released also when _check throws.
 */
#include "support/test_authority.h"

#include <QFile>
#include <QRandomGenerator>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;
using Memory = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Ends make with an exception when a checked step fails; `what` finishes the sentence
// "TestAuthority: cannot ...".
void _check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("TestAuthority: cannot ") + what);
}

Key _newKey() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    _check(key != nullptr, "make a key");
    return key;
}

// Adds one extension written in OpenSSL's configuration notation. The context carries both
// certificates because "hash" is worked out from the subject's key and "keyid" from the issuer.
void _extend(X509* subject, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, subject, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    _check(extension != nullptr, "make an extension");
    X509_add_ext(subject, extension, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// A certificate for `key` named `commonName`, signed by `issuer` (itself when null).
Certificate _certificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey) {
    Certificate certificate(X509_new(), X509_free);
    X509* cert = certificate.get();
    // The encoded version counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), long(QRandomGenerator::global()->bounded(1, 1 << 30)));
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    // Has to come before the extensions, since the subject key identifier is a hash of this key.
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    _extend(cert, signer, NID_subject_key_identifier, "hash");
    if (!issuer) {
        _extend(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        _extend(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // Taken from the issuer's subject key identifier, which the authority got when it was
        // made.
        _extend(cert, signer, NID_authority_key_identifier, "keyid");
        _extend(cert, signer, NID_basic_constraints, "CA:FALSE");
        _extend(cert, signer, NID_key_usage, "critical,digitalSignature");
        _extend(cert, signer, NID_ext_key_usage, "serverAuth");
        _extend(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last because the signature covers all that was set above. X509_sign returns
    // the signature's size, or 0 on failure.
    _check(X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign a certificate");
    return certificate;
}

// The pointer leads into the BIO's own buffer, so the bytes are copied out before the caller frees
// it.
QByteArray _read(BIO* memory) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory, &data);
    return QByteArray(data, qsizetype(size));
}

QByteArray _pem(X509* certificate) {
    Memory memory(BIO_new(BIO_s_mem()), BIO_free);
    _check(PEM_write_bio_X509(memory.get(), certificate) == 1, "write a certificate");
    return _read(memory.get());
}

QByteArray _pem(EVP_PKEY* key) {
    Memory memory(BIO_new(BIO_s_mem()), BIO_free);
    // With no cipher and no passphrase the key is written unencrypted, and QSslKey can read it
    // back without one.
    _check(PEM_write_bio_PrivateKey(memory.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
           "write a key");
    return _read(memory.get());
}

} // namespace

TestAuthority TestAuthority::make() {
    const Key authorityKey = _newKey();
    const Certificate authority = _certificate(authorityKey.get(), "ORLAVI test authority", nullptr, nullptr);
    const Key serverKey = _newKey();
    const Certificate server =
        _certificate(serverKey.get(), "127.0.0.1", authority.get(), authorityKey.get());

    TestAuthority made;
    made.certificate_ = QSslCertificate(_pem(authority.get()), QSsl::Pem);
    made.server_.certificate = QSslCertificate(_pem(server.get()), QSsl::Pem);
    made.server_.key = QSslKey(_pem(serverKey.get()), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    // Qt reports PEM it cannot parse as a null object, not as an error, so that is checked here.
    _check(!made.certificate_.isNull() && !made.server_.certificate.isNull() && !made.server_.key.isNull(),
           "read what it made back");
    return made;
}

bool TestAuthority::writeCertificate(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(certificate_.toPem()) > 0;
}
