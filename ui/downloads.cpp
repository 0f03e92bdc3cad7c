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
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Numbered names tried before giving up on a folder.
constexpr int _maxNumber = 9999;

enum class Moved { done, taken, failed };

// Gives `from` the name `to` unless something (a link included) is there.
Moved _moveNoReplace(const QString& from, const QString& to) {
#ifdef Q_OS_UNIX
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef Q_OS_LINUX
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Moved::done;
    if (errno == EEXIST)
        return Moved::taken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Moved::failed;
#endif
    // Where the file system cannot rename without replacing: a second link,
    // which is never made over anything, then the first one goes.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Moved::done;
    }
    return errno == EEXIST ? Moved::taken : Moved::failed;
#else
    const QFileInfo there(to);
    if (there.exists() || there.isSymLink())
        return Moved::taken;
    return QFile::rename(from, to) ? Moved::done : Moved::failed;
#endif
}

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

// --- PartialFile ---

std::unique_ptr<PartialFile> PartialFile::create(const QString& folder, const QString& name) {
    std::unique_ptr<QFile> file = createNewFile(folder, partialFileName(name));
    if (!file)
        return nullptr;
    return std::unique_ptr<PartialFile>(new PartialFile(std::move(file), folder, name));
}

PartialFile::PartialFile(std::unique_ptr<QFile> file, QString folder, QString name)
    : file_(std::move(file))
    , folder_(std::move(folder))
    , name_(std::move(name)) {}

PartialFile::~PartialFile() {
    if (completed_)
        return;
    file_->close();
    QFile::remove(file_->fileName());
}

QString PartialFile::complete() {
    completed_ = true;
    const QString partial = file_->fileName();
    const bool written = file_->flush();
    file_->close();
    if (written && file_->error() == QFileDevice::NoError) {
        for (int n = 0; n <= _maxNumber; ++n) {
            const QString path = QDir(folder_).filePath(n == 0 ? name_ : numberedFileName(name_, n));
            const Moved moved = _moveNoReplace(partial, path);
            if (moved == Moved::done)
                return path;
            if (moved == Moved::failed)
                break;
        }
    }
    QFile::remove(partial);
    return {};
}

QString downloadFolder() {
    StandardFolders* folders = Platform::folders();
    const QString folder = folders->downloads();
    return folder.isEmpty() ? folders->temp() : folder;
}

namespace {

// Writes a file on a thread of its own, in the order the pieces arrive. The
// owner calls finish() and awaits it before letting go.
class FileWriter {
public:
    FileWriter() { pool_.setMaxThreadCount(1); }

    QFuture<bool> create(QString folder, QString name) {
        return QtConcurrent::run(&pool_, [this, folder, name] {
            // A Downloads folder that the desktop names but nobody has made yet is made now.
            QDir().mkpath(folder);
            file_ = PartialFile::create(folder, name);
            return file_ != nullptr;
        });
    }
    // false once a write has failed: the download should stop.
    bool write(QByteArray piece) {
        if (failed_)
            return false;
        (void)QtConcurrent::run(&pool_, [this, piece] { _write(piece); });
        return true;
    }
    // Makes the whole contents on the writer's thread, then writes them. Empty
    // contents mean they could not be made: nothing is kept then.
    void writeMade(std::function<QByteArray()> make) {
        (void)QtConcurrent::run(&pool_, [this, make] {
            const QByteArray made = make();
            if (made.isEmpty())
                failed_ = true;
            else
                _write(made);
        });
    }
    // Completes the file when `keep` and every write went through, else drops it.
    QFuture<bool> finish(bool keep) {
        return QtConcurrent::run(&pool_, [this, keep] {
            if (keep && !failed_)
                path_ = file_->complete();
            file_.reset();
            return !path_.isEmpty();
        });
    }
    const QString& path() const { return path_; }
    bool failed() const { return failed_; }

private:
    void _write(const QByteArray& piece) {
        if (!failed_ && file_->file().write(piece) != piece.size())
            failed_ = true;
    }

    QThreadPool pool_;
    std::unique_ptr<PartialFile> file_;
    QString path_;
    std::atomic<bool> failed_{false};
};

const QString couldNotSave = u"Could not save the file to your Downloads folder."_s;

void _tell(const QPointer<QWidget>& page, const QString& text) {
    if (page)
        toast(page, text);
}

QCoro::Task<> _openSaved(QPointer<QWidget> window, QString path) {
    bool opened = false;
    if (UrlOpener* opener = Platform::urlOpener())
        opened = co_await opener->open(QUrl::fromLocalFile(path));
    if (!opened)
        _tell(window, u"Could not open the file."_s);
}

QCoro::Task<> _showSaved(QPointer<QWidget> window, QString path) {
    bool shown = false;
    if (UrlOpener* opener = Platform::urlOpener())
        shown = co_await opener->reveal(path);
    if (!shown)
        _tell(window, u"Could not open the folder."_s);
}

// "Saved to <path>" with its two actions, then the file opened with the
// system's program for it (whose answer is not looked at: the notice says
// where the file is either way).
QCoro::Task<> _saved(QPointer<QWidget> page, QString path) {
    if (page) {
        // The actions outlive the page that saved: they belong to the window.
        QPointer<QWidget> window = page->window();
        QList<NoticeAction> actions;
        actions.append({u"Open"_s, u"toast-open"_s, [window, path] { _openSaved(window, path); }});
        actions.append(
            {u"Show in folder"_s, u"toast-show-in-folder"_s, [window, path] { _showSaved(window, path); }});
        toast(page, u"Saved to "_s + QDir::toNativeSeparators(path), std::move(actions));
    }
    if (UrlOpener* opener = Platform::urlOpener())
        co_await opener->open(QUrl::fromLocalFile(path));
}

} // namespace

QCoro::Task<> downloadFile(QWidget* context, Api* api, ServiceFile file) {
    QPointer<QWidget> page = context;
    auto writer = std::make_unique<FileWriter>();
    QFuture<bool> creating = writer->create(downloadFolder(), cleanFileName(file.name));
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
    co_await _saved(page, writer->path());
}

QCoro::Task<> saveFile(QWidget* context, QString name, std::function<QByteArray()> make) {
    QPointer<QWidget> page = context;
    auto writer = std::make_unique<FileWriter>();
    QFuture<bool> creating = writer->create(downloadFolder(), cleanFileName(name));
    const bool created = co_await creating;
    if (!created) {
        _tell(page, couldNotSave);
        co_return;
    }
    writer->writeMade(std::move(make));
    QFuture<bool> finishing = writer->finish(true);
    const bool saved = co_await finishing;
    if (!saved) {
        _tell(page, couldNotSave);
        co_return;
    }
    co_await _saved(page, writer->path());
}
