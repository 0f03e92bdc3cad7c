#pragma once
// The host's real platform services: the system credential store, the native
// file chooser, the URL opener.

#include "platform/platform.h"

class KeychainStore : public CredentialStore {
public:
    explicit KeychainStore(QString service);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString service_;
};

class DialogFileChooser : public FileChooser {
public:
    QCoro::Task<QList<UploadFile>> choose(QWidget* parent, QStringList extensions, bool multiple) override;
};

class DesktopUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> open(QUrl url) override;
};

// Registers the three services; one that cannot be made is reported on the
// console and the start goes on without it.
void registerPlatformServices();
