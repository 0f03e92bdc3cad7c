#include "host/platform_services.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <cstdio>
#include <memory>
#include <qt6keychain/keychain.h>

KeychainStore::KeychainStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // A locked keyring answers "not found" too; the session then falls back.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw CredentialStoreError(job->errorString().toStdString());
    co_return job->textData();
}

QCoro::Task<> KeychainStore::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw CredentialStoreError(job->errorString().toStdString());
}

QCoro::Task<> KeychainStore::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw CredentialStoreError(job->errorString().toStdString());
}

namespace {

// Hears how a file dialog ended. The dialog is not deleted on close: Qt would
// queue its deletion before emitting `finished`, and a resumption queued to the
// dialog would be dropped with it. This waiter outlives the dialog's answer, and
// the dialog is deleted after its files have been read.
class FileDialogWaiter : public QObject {
    Q_OBJECT
public:
    explicit FileDialogWaiter(QFileDialog* dialog) {
        connect(dialog, &QDialog::finished, this, [this](int result) { emit ended(result); }, Qt::QueuedConnection);
        connect(dialog, &QObject::destroyed, this, [this] { emit ended(QDialog::Rejected); }, Qt::QueuedConnection);
    }
signals:
    void ended(int result);
};

QList<UploadFile> _readFiles(const QStringList& paths) {
    QList<UploadFile> files;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        files.append(UploadFile{QFileInfo(path).fileName(), file.readAll()});
    }
    return files;
}

} // namespace

QCoro::Task<QList<UploadFile>> DialogFileChooser::choose(QWidget* parent, QStringList extensions, bool multiple) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!extensions.isEmpty()) {
        QStringList patterns;
        for (const QString& ext : extensions)
            patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
        dialog->setNameFilter(QStringLiteral("Files (%1)").arg(patterns.join(u' ')));
    }
    const std::unique_ptr<FileDialogWaiter> waiter = std::make_unique<FileDialogWaiter>(dialog);
    dialog->open();
    const int result = co_await qCoro(waiter.get(), &FileDialogWaiter::ended);
    if (!dialog)
        co_return {};
    const QStringList paths = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    if (paths.isEmpty())
        co_return {};
    // Whole contents are read off the interface thread: a scan can be large.
    QList<UploadFile> files = co_await QtConcurrent::run(_readFiles, paths);
    co_return files;
}

QCoro::Task<bool> DesktopUrlOpener::open(QUrl url) { co_return QDesktopServices::openUrl(url); }

void registerPlatformServices() {
    try {
        Platform::setFileChooser(new DialogFileChooser);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlavi: the file chooser is not available: %s\n", e.what());
    }
    try {
        Platform::setCredentialStore(new KeychainStore(QStringLiteral("ORLAVI")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlavi: the credential store is not available: %s\n", e.what());
    }
    try {
        Platform::setUrlOpener(new DesktopUrlOpener);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlavi: the URL opener is not available: %s\n", e.what());
    }
}

#include "platform_services.moc"
