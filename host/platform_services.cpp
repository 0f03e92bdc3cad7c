#include "host/platform_services.h"

#include "documents/printed_document.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <memory>
#include <qt6keychain/keychain.h>
#include <utility>

KeychainStore::KeychainStore(QString service)
    : service_(std::move(service))
    , thread_(new QThread)
    , worker_(new QObject) {
    thread_->setObjectName(QStringLiteral("keyring"));
    worker_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

KeychainStore::~KeychainStore() {
    thread_->quit();
    // A keyring that never answers must not hold the program at exit: the
    // thread is then left to the end of the process.
    if (thread_->wait(QDeadlineTimer(std::chrono::seconds(2))))
        delete thread_;
}

namespace {

// A job's answer on its way back; a job that never ran or never finished (the
// thread stopped first) still answers, with a failure.
struct PendingOutcome {
    QPromise<KeychainStore::Outcome> promise;
    bool settled = false;

    PendingOutcome() { promise.start(); }
    ~PendingOutcome() {
        settle({int(QKeychain::OtherError), QStringLiteral("the keyring thread has stopped"), {}});
    }

    void settle(KeychainStore::Outcome outcome) {
        if (std::exchange(settled, true))
            return;
        promise.addResult(std::move(outcome));
        promise.finish();
    }
};

} // namespace

QFuture<KeychainStore::Outcome> KeychainStore::_run(std::function<QKeychain::Job*()> makeJob) {
    auto pending = std::make_shared<PendingOutcome>();
    QFuture<Outcome> future = pending->promise.future();
    QObject* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker, pending, makeJob = std::move(makeJob)] {
        QKeychain::Job* job = makeJob();
        job->setParent(worker);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, job, [pending](QKeychain::Job* done) {
            Outcome outcome{int(done->error()), done->errorString(), {}};
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done);
                read && done->error() == QKeychain::NoError)
                outcome.text = read->textData();
            pending->settle(std::move(outcome));
        });
        job->start();
    });
    return future;
}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key) {
    // The job maker is named: g++ 12 destroys a lambda temporary of a co_await
    // expression twice, which drops a reference to the key or value too many.
    std::function<QKeychain::Job*()> makeJob = [service = service_, key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    };
    const Outcome outcome = co_await _run(std::move(makeJob));
    // A locked keyring answers "not found" too; the session then falls back.
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        throw CredentialStoreError(outcome.problem.toStdString());
    co_return outcome.text;
}

QCoro::Task<> KeychainStore::write(QString key, QString value) {
    std::function<QKeychain::Job*()> makeJob = [service = service_, key, value] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        return job;
    };
    const Outcome outcome = co_await _run(std::move(makeJob));
    if (outcome.error != QKeychain::NoError)
        throw CredentialStoreError(outcome.problem.toStdString());
}

QCoro::Task<> KeychainStore::remove(QString key) {
    std::function<QKeychain::Job*()> makeJob = [service = service_, key] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    };
    const Outcome outcome = co_await _run(std::move(makeJob));
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        throw CredentialStoreError(outcome.problem.toStdString());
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
        connect(
            dialog, &QDialog::finished, this, [this](int result) { emit ended(result); },
            Qt::QueuedConnection);
        connect(
            dialog, &QObject::destroyed, this, [this] { emit ended(QDialog::Rejected); },
            Qt::QueuedConnection);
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

DialogFileChooser::DialogFileChooser(QSettings* settings)
    : own_(settings ? nullptr : std::make_unique<QSettings>())
    , settings_(settings ? settings : own_.get()) {}

DialogFileChooser::~DialogFileChooser() = default;

QCoro::Task<QList<UploadFile>> DialogFileChooser::choose(QWidget* parent, QStringList extensions,
                                                         bool multiple) {
    const QString last = settings_->value(lastFolderKey).toString();
    // One look at the folder, as the dialog takes a look at whatever it opens in.
    const QString start = !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setDirectory(start);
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
    settings_->setValue(lastFolderKey, QFileInfo(paths.first()).absolutePath());
    // Whole contents are read off the interface thread: a scan can be large.
    QList<UploadFile> files = co_await QtConcurrent::run(_readFiles, paths);
    co_return files;
}

DesktopUrlOpener::DesktopUrlOpener(QDBusConnection bus)
    : bus_(std::move(bus)) {}

namespace {

constexpr int xdgOpenPatienceMs = 10000;

// xdg-open says whether a program took the address: 0 when one did, 3 or 4
// when none could (no browser on a locked-down computer), where the desktop's
// own opener would have said yes and done nothing. One still running after a
// while has handed the address to a program that stays with it.
QCoro::Task<std::optional<bool>> _openWithXdg(QString program, QUrl url) {
    auto* process = new QProcess(qApp);
    process->setProgram(program);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QPointer<QProcess> running = process;
    process->start();
    const bool started = co_await qCoro(process).waitForStarted(5000);
    if (!running)
        co_return std::nullopt;
    if (!started) {
        process->deleteLater();
        co_return std::nullopt;
    }
    // Deleted only once this has heard the end: a deletion queued as it ends
    // would go before the resumption and this would never resume.
    const bool ended = co_await qCoro(process).waitForFinished(xdgOpenPatienceMs);
    if (!running)
        co_return true;
    if (!ended) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->deleteLater();
    co_return opened;
}

} // namespace

QCoro::Task<bool> DesktopUrlOpener::open(QUrl url) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString scheme = url.scheme().toLower();
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty() &&
        (scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"file")) {
        const std::optional<bool> opened = co_await _openWithXdg(xdgOpen, url);
        if (opened)
            co_return *opened;
    }
#endif
    co_return QDesktopServices::openUrl(url);
}

QCoro::Task<bool> DesktopUrlOpener::reveal(QString path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Answered on a later turn of the event loop, also when there is no bus.
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus_.asyncCall(call, 5000));
    co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    if (!watcher->isError())
        co_return true;
    const bool opened = co_await UrlOpener::reveal(path);
    co_return opened;
}

namespace {

// Hears how the print dialog ended; see FileDialogWaiter.
class PrintDialogWaiter : public QObject {
    Q_OBJECT
public:
    explicit PrintDialogWaiter(QPrintDialog* dialog) {
        connect(
            dialog, &QDialog::finished, this, [this](int result) { emit ended(result); },
            Qt::QueuedConnection);
        connect(
            dialog, &QObject::destroyed, this, [this] { emit ended(QDialog::Rejected); },
            Qt::QueuedConnection);
    }
signals:
    void ended(int result);
};

bool _paint(std::shared_ptr<QPrinter> printer, std::shared_ptr<const Printable> document) {
    return document->paint(printer.get());
}

} // namespace

QCoro::Task<PrintOutcome> DialogPrinter::print(QWidget* parent, std::shared_ptr<const Printable> document) {
    // The printer's own paper and margins to start with; the dialog may change them.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(document->jobName());
    printer->setCreator(QStringLiteral("ORLAVI desktop"));
    // Without a printer of the system's (printing to a file), the user's own paper.
    if (printer->printerName().isEmpty())
        printer->setPageSize(systemPaper());
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), parent);
    dialog->setWindowTitle(QStringLiteral("Print"));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                       QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
    const std::unique_ptr<PrintDialogWaiter> waiter = std::make_unique<PrintDialogWaiter>(dialog);
    dialog->open();
    const int result = co_await qCoro(waiter.get(), &PrintDialogWaiter::ended);
    if (!dialog)
        co_return PrintOutcome::cancelled;
    // Gone before the printer is handed to the painting thread, so nothing else touches it.
    delete dialog.data();
    if (result != QDialog::Accepted)
        co_return PrintOutcome::cancelled;
    // Laying out and painting every page (and, for a file, writing it) is
    // work for another thread; the printer is this task's until it is done.
    const bool painted = co_await QtConcurrent::run(_paint, printer, document);
    co_return painted ? PrintOutcome::printed : PrintOutcome::failed;
}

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
    try {
        Platform::setPrinter(new DialogPrinter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlavi: printing is not available: %s\n", e.what());
    }
}

#include "platform_services.moc"
