#pragma once
// A certificate authority made afresh for one test, and a server certificate
// for 127.0.0.1 that it signed, so that TLS tests trust exactly what they made
// and nothing kept in the source.
//
//   const TestAuthority authority = TestAuthority::make();
//   ScriptedServer server(authority.identity());          // https://127.0.0.1:<port>
//   authority.writeCertificate(path);                      // the CA as a PEM file

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

class TestAuthority {
public:
    // A new authority (EC P-256, valid from an hour ago for a day) and a server
    // certificate for the address 127.0.0.1 and the name localhost.
    static TestAuthority make();

    const QSslCertificate& certificate() const { return certificate_; }
    // What a server presents: the certificate this authority signed, and its key.
    TlsIdentity identity() const { return server_; }
    // Writes the authority's certificate (PEM); false when it cannot.
    bool writeCertificate(const QString& path) const;

private:
    QSslCertificate certificate_;
    TlsIdentity server_;
};
