#pragma once
// What the app needs from the computer it runs on. The host registers real
// services; tests register fakes. A missing service makes its feature fail when
// it is used, never the start.

#include "api/upload_file.h"
#include "orlavi_export.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <stdexcept>

class DocumentPrinter;
class QWidget;
class Notifier;
class NotificationPreferences;

// The store failed (not: the key is absent). The session keeps the token in
// memory for the run when this happens.
class CredentialStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // nullopt when nothing is stored under `key`; throws CredentialStoreError.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen files with their whole contents; empty when the user cancels.
    // `extensions` without dots ("pdf", "png"); empty allows any file.
    virtual QCoro::Task<QList<UploadFile>> choose(QWidget* parent, QStringList extensions, bool multiple) = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Web pages, mail links and saved files; false when the computer refused.
    virtual QCoro::Task<bool> open(QUrl url) = 0;
    // Shows a saved file in the system's file manager, picked out where it can
    // be; this default opens the folder that holds it.
    virtual QCoro::Task<bool> reveal(QString path);
};

class StandardFolders {
public:
    virtual ~StandardFolders() = default;
    virtual QString appSupport() const = 0;
    virtual QString downloads() const = 0;
    virtual QString temp() const = 0;
};

// The registry of platform services, filled by the host (or a test) at start.
class ORLAVI_EXPORT Platform {
public:
    static CredentialStore* credentialStore();
    static FileChooser* fileChooser();
    static UrlOpener* urlOpener();
    static StandardFolders* folders(); // never null: falls back to QStandardPaths
    static DocumentPrinter* printer(); // platform/printing.h
    static Notifier* notifier();
    // Never null: without a registered one, the settings hold for this run only.
    static NotificationPreferences* notificationPreferences();

    // The registry takes ownership; passing nullptr unregisters.
    static void setCredentialStore(CredentialStore* store);
    static void setFileChooser(FileChooser* chooser);
    static void setUrlOpener(UrlOpener* opener);
    static void setFolders(StandardFolders* folders);
    static void setPrinter(DocumentPrinter* printer);
    static void setNotifier(Notifier* notifier);
    static void setNotificationPreferences(NotificationPreferences* preferences);
};
