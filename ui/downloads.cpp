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
#include <sys/stat.h>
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

std::unique_ptr<PartialFile> PartialFile::create(const QString& folder, const QString& name, Naming naming) {
    std::unique_ptr<QFile> file = createNewFile(folder, partialFileName(name));
    if (!file)
        return nullptr;
    return std::unique_ptr<PartialFile>(new PartialFile(std::move(file), folder, name, naming));
}

PartialFile::PartialFile(std::unique_ptr<QFile> file, QString folder, QString name, Naming naming)
    : file_(std::move(file))
    , folder_(std::move(folder))
    , name_(std::move(name))
    , naming_(naming) {}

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
        if (naming_ == Naming::replacing) {
            // Only in a folder nobody else can write to: an older copy is
            // replaced in one step, never written through.
            const QString path = QDir(folder_).filePath(name_);
#ifdef Q_OS_UNIX
            if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) == 0)
                return path;
#else
            QFile::remove(path);
            if (QFile::rename(partial, path))
                return path;
#endif
        } else {
            for (int n = 0; n <= _maxNumber; ++n) {
                const QString path = QDir(folder_).filePath(n == 0 ? name_ : numberedFileName(name_, n));
                const Moved moved = _moveNoReplace(partial, path);
                if (moved == Moved::done)
                    return path;
                if (moved == Moved::failed)
                    break;
            }
        }
    }
    QFile::remove(partial);
    return {};
}

QString privateFolder(const QString& base, const QString& name) {
    if (base.isEmpty())
        return {};
#ifdef Q_OS_UNIX
    // Made here with owner-only rights; an existing entry counts only when it is
    // a real folder of ours that nobody else can read (never a planted link).
    const QString path = base + u'/' + name + u'-' + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return path;
#else
    const QString path = base + u'/' + name;
    if (!QDir().mkpath(path))
        return {};
    return path;
#endif
}

QString downloadFolder() {
    StandardFolders* folders = Platform::folders();
    const QString folder = folders->downloads();
    return folder.isEmpty() ? folders->temp() : folder;
}

QString documentFolder() {
    return privateFolder(Platform::folders()->temp(), u"orlavi-documents"_s);
}

namespace {

// Writes a file on a thread of its own, in the order the pieces arrive. It
// tells the download to wait while a few megabytes are still to be written,
// so a body that comes faster than the disk takes it is never held whole.
// The owner calls finish() and awaits it before letting go.
class FileWriter : public DownloadSink {
public:
    static constexpr qint64 waitFrom = 4 * 1024 * 1024; // bytes not yet written
    static constexpr qint64 goOnFrom = 1 * 1024 * 1024;

    struct Place {
        QString folder;       // where the file should go ("" to go straight to the fallback)
        QString fallbackBase; // when `folder` cannot be used: a private folder under this ("" for none)
        QString name;
        PartialFile::Naming naming = PartialFile::Naming::numbered;
    };

    FileWriter() { pool_.setMaxThreadCount(1); }
    ~FileWriter() override { pool_.waitForDone(); }

    QFuture<bool> create(Place place) {
        return QtConcurrent::run(&pool_, [this, place] {
            if (!place.folder.isEmpty()) {
                // A Downloads folder that the desktop names but nobody has made yet is made now.
                QDir().mkpath(place.folder);
                file_ = PartialFile::create(place.folder, place.name, place.naming);
            }
            if (!file_ && !place.fallbackBase.isEmpty()) {
                const QString own = privateFolder(place.fallbackBase, u"orlavi-downloads"_s);
                if (!own.isEmpty())
                    file_ = PartialFile::create(own, place.name, place.naming);
                fellBack_ = file_ != nullptr;
            }
            return file_ != nullptr;
        });
    }
    bool take(QByteArray piece) override {
        if (failed_)
            return false;
        backlog_ += piece.size();
        (void)QtConcurrent::run(&pool_, [this, piece] {
            _write(piece);
            const qint64 before = backlog_.fetch_sub(piece.size());
            const qint64 after = before - piece.size();
            if (before >= goOnFrom && after < goOnFrom)
                emit ready(); // queued to the download, on the interface thread
        });
        return true;
    }
    bool busy() const override { return backlog_ >= waitFrom; }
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
    bool fellBack() const { return fellBack_; }

private:
    void _write(const QByteArray& piece) {
        if (!failed_ && file_->file().write(piece) != piece.size())
            failed_ = true;
    }

    QThreadPool pool_;
    std::unique_ptr<PartialFile> file_;
    QString path_;
    std::atomic<bool> failed_{false};
    std::atomic<qint64> backlog_{0};
    bool fellBack_ = false;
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

NoticeAction _showInFolder(const QPointer<QWidget>& window, const QString& path) {
    return {u"Show in folder"_s, u"toast-show-in-folder"_s, [window, path] { _showSaved(window, path); }};
}

// "Saved to <path>" with its two actions, then the file opened with the
// system's program for it (whose answer is not looked at: the notice says
// where the file is either way). A file that could not go into the Downloads
// folder says so first.
QCoro::Task<> _saved(QPointer<QWidget> page, QString path, bool fellBack) {
    if (page) {
        // The actions outlive the page that saved: they belong to the window.
        QPointer<QWidget> window = page->window();
        QList<NoticeAction> actions;
        actions.append({u"Open"_s, u"toast-open"_s, [window, path] { _openSaved(window, path); }});
        actions.append(_showInFolder(window, path));
        const QString where = u"Saved to "_s + QDir::toNativeSeparators(path);
        toast(page, fellBack ? u"Your Downloads folder could not be used. "_s + where : where,
              std::move(actions));
    }
    if (UrlOpener* opener = Platform::urlOpener())
        co_await opener->open(QUrl::fromLocalFile(path));
}

struct Fetched {
    bool saved = false;
    std::optional<QString> failure; // the service's or the transfer's message
    bool cancelled = false;
    bool fileFailed = false; // the file could not be made or written
    QString path;
    bool fellBack = false;
};

// Fetches `file` into a new partial file placed as `place` says, renamed once whole.
QCoro::Task<Fetched> _fetch(Api* api, QString url, FileWriter::Place place, DownloadProgress onProgress,
                            QPointer<ApiCancel> cancel) {
    Fetched result;
    auto writer = std::make_unique<FileWriter>();
    QFuture<bool> creating = writer->create(place);
    const bool created = co_await creating;
    if (!created) {
        result.fileFailed = true;
        co_return result;
    }
    try {
        const QPointer<DownloadSink> sink = writer.get();
        co_await api->downloadTo(url, sink, onProgress, cancel);
    } catch (const ApiException& e) {
        if (e.code() == u"cancelled"_s)
            result.cancelled = true;
        else
            result.failure = e.message();
    }
    const bool keep = !result.failure && !result.cancelled;
    QFuture<bool> finishing = writer->finish(keep);
    result.saved = co_await finishing;
    // A failed write stops the transfer too: the file system is the cause then.
    result.fileFailed = writer->failed() || (keep && !result.saved);
    if (result.fileFailed)
        result.failure.reset();
    result.path = writer->path();
    result.fellBack = writer->fellBack();
    co_return result;
}

} // namespace

QCoro::Task<bool> downloadFile(QWidget* context, Api* api, ServiceFile file, DownloadProgress onProgress,
                               QPointer<ApiCancel> cancel) {
    QPointer<QWidget> page = context;
    StandardFolders* folders = Platform::folders();
    const FileWriter::Place place{folders->downloads(), folders->temp(), cleanFileName(file.name)};
    const QString url = file.url;
    const Fetched fetched = co_await _fetch(api, url, place, onProgress, cancel);
    if (fetched.cancelled) {
        _tell(page, u"The download was stopped."_s);
        co_return false;
    }
    if (!fetched.saved) {
        _tell(page, fetched.failure ? *fetched.failure : couldNotSave);
        co_return false;
    }
    co_await _saved(page, fetched.path, fetched.fellBack);
    co_return true;
}

QCoro::Task<> saveFile(QWidget* context, QString name, std::function<QByteArray()> make) {
    QPointer<QWidget> page = context;
    auto writer = std::make_unique<FileWriter>();
    StandardFolders* folders = Platform::folders();
    QFuture<bool> creating = writer->create({folders->downloads(), folders->temp(), cleanFileName(name)});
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
    co_await _saved(page, writer->path(), writer->fellBack());
}

QCoro::Task<bool> openDocument(QWidget* context, Api* api, ServiceFile document, DownloadProgress onProgress,
                               QPointer<ApiCancel> cancel) {
    QPointer<QWidget> page = context;
    QFuture<QString> finding = QtConcurrent::run(documentFolder);
    const QString folder = co_await finding;
    const QString name = cleanFileName(document.name);
    Fetched fetched;
    if (folder.isEmpty()) {
        fetched.fileFailed = true;
    } else {
        const FileWriter::Place place{folder, {}, name, PartialFile::Naming::replacing};
        const QString url = document.url;
        fetched = co_await _fetch(api, url, place, onProgress, cancel);
    }
    if (fetched.cancelled) {
        _tell(page, u"The download was stopped."_s);
        co_return false;
    }
    if (!fetched.saved) {
        _tell(page, fetched.failure ? *fetched.failure : u"Could not save the document on this computer."_s);
        co_return false;
    }
    bool opened = false;
    if (UrlOpener* opener = Platform::urlOpener())
        opened = co_await opener->open(QUrl::fromLocalFile(fetched.path));
    if (!opened && page) {
        QList<NoticeAction> actions{_showInFolder(page->window(), fetched.path)};
        toast(page,
              u"No program on this computer opens "_s + name + u". It is saved in "_s +
                  QDir::toNativeSeparators(QFileInfo(fetched.path).absolutePath()) + u'.',
              std::move(actions));
    }
    co_return opened;
}
