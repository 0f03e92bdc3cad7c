#pragma once
// Saving files that the service sends or the app makes: names made safe for
// this computer, new files that never replace or follow anything already
// there, written under a partial name as the bytes arrive (never held whole),
// given their name only once complete, then told with "Open" and "Show in
// folder" and opened.
//
//   const QString name = cleanFileName(file.name);      // "a/b:c.txt" -> "a_b_c.txt"
//   downloadFile(this, &session->api(), file);          // saves, tells, opens
//   downloadFile(this, api, file, onProgress, cancel);  // with its share and a way to stop it
//   saveFile(this, u"Calendar January 2027.ics"_s, [events] { return calendarFile(events, host); });
//   openDocument(this, api, document);                  // a console document, from a private folder

#include "api/api_cancel.h"
#include "records/files.h"
#include "ui/file_names.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class Api;
class QFile;
class QWidget;

// Bytes of a download received so far and in all (total is -1 while unknown).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

// Creates and opens for writing a new file in `folder` named `name` (already
// cleaned), or its next free numbered name. Never replaces a file and never
// follows a link planted under the name. Null when no file could be created.
// Blocking file work: run it off the interface thread.
std::unique_ptr<QFile> createNewFile(const QString& folder, const QString& name);

// A file while it is written: under "<name>.part" (a new file, as
// createNewFile makes them), and given its name only once complete: `name`,
// or its next free numbered name when that is taken by then. Nothing is ever
// replaced, unless asked for in a folder of the program's own. Dropped before
// completing, the partial file is removed.
// Blocking file work: run it off the interface thread.
class PartialFile {
public:
    enum class Naming { numbered, replacing };

    // Null when no partial file could be created in `folder`.
    static std::unique_ptr<PartialFile> create(const QString& folder, const QString& name,
                                               Naming naming = Naming::numbered);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    QFile& file() { return *file_; }
    // Writes out, closes and renames; the finished file's path, or "" when any
    // of it failed (and the partial file is gone).
    QString complete();

private:
    PartialFile(std::unique_ptr<QFile> file, QString folder, QString name, Naming naming);

    std::unique_ptr<QFile> file_;
    QString folder_;
    QString name_;
    Naming naming_;
    bool completed_ = false;
};

// A folder of this program's own under `base`, readable by this user only,
// made when missing. An entry that is already there counts only when it is a
// real folder of this user's that nobody else can read (never a planted
// link). Empty when it cannot be made safely. Blocking file work.
QString privateFolder(const QString& base, const QString& name);

// Where saved files go: the Downloads folder, the temporary folder when the
// platform reports none. A Downloads folder that is missing is made when a
// file is saved; one that cannot be made or written gives way to a folder of
// the program's own under the temporary folder, and the notice says so.
QString downloadFolder();

// Where documents opened from the console are written: a private folder
// under the temporary folder (see privateFolder). Blocking file work.
QString documentFolder();

// Saves one file of the service into the download folder, says
// "Saved to <path>" with "Open" and "Show in folder", and opens it. The body is
// written as it arrives, off the interface thread; a download that fails or is
// cancelled leaves no file behind. `onProgress` follows the body; `cancel`
// stops it. Notices only while `context` is still there. True when saved.
QCoro::Task<bool> downloadFile(QWidget* context, Api* api, ServiceFile file, DownloadProgress onProgress = {},
                               QPointer<ApiCancel> cancel = {});

// Saves what `make` gives (run off the interface thread) into the download
// folder as `name` (cleaned here), then tells and opens it as downloadFile does.
// Nothing from `make` means it failed: no file is left, and that is told.
QCoro::Task<> saveFile(QWidget* context, QString name, std::function<QByteArray()> make);

// Fetches a document into documentFolder() (replacing an older copy of the
// same name) and opens it with the system's program for it; says so when the
// download fails, when it cannot be written, or when no program opens it.
QCoro::Task<bool> openDocument(QWidget* context, Api* api, ServiceFile document,
                               DownloadProgress onProgress = {}, QPointer<ApiCancel> cancel = {});
