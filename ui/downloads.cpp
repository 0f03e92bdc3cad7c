#include "ui/downloads.h"

#include "api/api.h"
#include "platform/platform.h"
#include "ui/dialogs.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Numbered names tried before giving up on a folder.
constexpr int _maxNumber = 9999;

} // namespace

std::unique_ptr<QFile> createNewFile(const QString& folder, const QString& name) {
    for (int n = 0; n <= _maxNumber; ++n) {
        const QString candidate = n == 0 ? name : numberedFileName(name, n);
        auto file = std::make_unique<QFile>(QDir(folder).filePath(candidate));
        // NewOnly creates exclusively: it fails on anything already there,
        // a link (even one pointing nowhere) included, and follows nothing.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file;
        const QFileInfo there(file->fileName());
        if (!there.exists() && !there.isSymLink())
            return nullptr; // not taken, yet not creatable: the folder refuses
    }
    return nullptr;
}

namespace {

// Writes a download into a new file on a thread of its own, in the order the
// pieces arrive. The owner calls finish() and awaits it before letting go.
class FileWriter {
public:
    FileWriter() { pool_.setMaxThreadCount(1); }

    QFuture<bool> create(QString folder, QString name) {
        return QtConcurrent::run(&pool_, [this, folder, name] {
            file_ = createNewFile(folder, name);
            if (file_)
                path_ = file_->fileName();
            return file_ != nullptr;
        });
    }
    // false once a write has failed: the download should stop.
    bool write(QByteArray piece) {
        if (failed_)
            return false;
        (void)QtConcurrent::run(&pool_, [this, piece] {
            if (!failed_ && file_->write(piece) != piece.size())
                failed_ = true;
        });
        return true;
    }
    // Closes the file; removes it unless `keep` and every write went through.
    QFuture<bool> finish(bool keep) {
        return QtConcurrent::run(&pool_, [this, keep] {
            const bool ok = keep && !failed_ && file_->flush();
            file_->close();
            if (!ok)
                QFile::remove(path_);
            return ok && file_->error() == QFileDevice::NoError;
        });
    }
    const QString& path() const { return path_; }
    bool failed() const { return failed_; }

private:
    QThreadPool pool_;
    std::unique_ptr<QFile> file_;
    QString path_;
    std::atomic<bool> failed_{false};
};

void _tell(const QPointer<QWidget>& page, const QString& text) {
    if (page)
        toast(page, text);
}

} // namespace

QCoro::Task<> downloadFile(QWidget* context, Api* api, ServiceFile file) {
    QPointer<QWidget> page = context;
    const QString couldNotSave = u"Could not save the file to your Downloads folder."_s;
    StandardFolders* folders = Platform::folders();
    QString folder = folders->downloads();
    if (folder.isEmpty())
        folder = folders->temp();

    auto writer = std::make_unique<FileWriter>();
    QFuture<bool> creating = writer->create(folder, cleanFileName(file.name));
    const bool created = co_await creating;
    if (!created) {
        _tell(page, couldNotSave);
        co_return;
    }

    FileWriter* sink = writer.get();
    Api::Sink write = [sink](QByteArray piece) { return sink->write(std::move(piece)); };
    std::optional<QString> failure;
    try {
        co_await api->downloadTo(file.url, std::move(write));
    } catch (const ApiException& e) {
        failure = e.message();
    }
    QFuture<bool> finishing = writer->finish(!failure);
    const bool saved = co_await finishing;
    if (!saved) {
        // A failed write stops the transfer too: the file system is the cause then.
        _tell(page, failure && !writer->failed() ? *failure : couldNotSave);
        co_return;
    }
    const QString path = QDir::toNativeSeparators(writer->path());
    _tell(page, u"Saved to "_s + path);
    if (UrlOpener* opener = Platform::urlOpener())
        co_await opener->open(QUrl::fromLocalFile(writer->path()));
}
