#pragma once
// The host's real platform services: the system credential store, the native
// file chooser, the URL opener, the printer.

#include "platform/platform.h"
#include "platform/printing.h"

#include <QDBusConnection>
#include <QFuture>
#include <QThread>

#include <functional>
#include <memory>

class QSettings;

namespace QKeychain {
class Job;
}

// The keyring's jobs run on a thread of their own: loading the keyring's
// library, opening its session over D-Bus and the round trips of a read take
// tens of milliseconds at start, which the window is built and painted
// alongside instead of waiting for.
class KeychainStore : public CredentialStore {
public:
    explicit KeychainStore(QString service);
    ~KeychainStore() override;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // How one job ended, as the keyring thread saw it.
    struct Outcome {
        int error = 0; // QKeychain::Error
        QString problem;
        QString text; // a read's value
    };

private:
    QFuture<Outcome> _run(std::function<QKeychain::Job*()> makeJob);

    QString service_;
    QThread* thread_;
    QObject* worker_; // lives on thread_; the jobs' parent
};

// Opens in the folder files were last chosen from (kept in the settings), the
// home folder the first time or when that folder is gone; never the folder the
// program happened to be started in.
class DialogFileChooser : public FileChooser {
public:
    // `settings` keeps the last folder (the program's own settings when null);
    // it must outlive the chooser.
    explicit DialogFileChooser(QSettings* settings = nullptr);
    ~DialogFileChooser() override;
    QCoro::Task<QList<UploadFile>> choose(QWidget* parent, QStringList extensions, bool multiple) override;

    static inline const QString lastFolderKey = QStringLiteral("files/last_folder");

private:
    std::unique_ptr<QSettings> own_;
    QSettings* settings_;
};

// Saved files are shown in the file manager through its freedesktop service
// (org.freedesktop.FileManager1, which picks the file out); where there is
// none, the folder that holds the file is opened.
class DesktopUrlOpener : public UrlOpener {
public:
    explicit DesktopUrlOpener(QDBusConnection bus = QDBusConnection::sessionBus());
    QCoro::Task<bool> open(QUrl url) override;
    QCoro::Task<bool> reveal(QString path) override;

private:
    QDBusConnection bus_;
};

// The system's print dialog (opened with open(), never exec(), so the window
// goes on drawing behind it) and its printer. The document is painted on a
// thread of its own once the user has pressed "Print".
class DialogPrinter : public DocumentPrinter {
public:
    QCoro::Task<PrintOutcome> print(QWidget* parent, std::shared_ptr<const Printable> document) override;
};

// Registers the services; one that cannot be made is reported on the
// console and the start goes on without it.
void registerPlatformServices();
