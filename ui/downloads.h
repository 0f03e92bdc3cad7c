#pragma once
// Saving files that the service sends or the app makes: names made safe for
// this computer, new files that never replace or follow anything already
// there, written under a partial name until complete, then told with "Open"
// and "Show in folder" and opened.
//
//   const QString name = cleanFileName(file.name);      // "a/b:c.txt" -> "a_b_c.txt"
//   downloadFile(this, &session->api(), file);          // saves, tells, opens
//   saveFile(this, u"Calendar January 2027.ics"_s, [events] { return calendarFile(events, host); });

#include "records/files.h"
#include "ui/file_names.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class Api;
class QFile;
class QWidget;

// Creates and opens for writing a new file in `folder` named `name` (already
// cleaned), or its next free numbered name. Never replaces a file and never
// follows a link planted under the name. Null when no file could be created.
// Blocking file work: run it off the interface thread.
std::unique_ptr<QFile> createNewFile(const QString& folder, const QString& name);

// A file while it is written: under "<name>.part" (a new file, as
// createNewFile makes them), and given its name only once complete: `name`,
// or its next free numbered name when that is taken by then. Nothing is ever
// replaced. Dropped before completing, the partial file is removed.
// Blocking file work: run it off the interface thread.
class PartialFile {
public:
    // Null when no partial file could be created in `folder`.
    static std::unique_ptr<PartialFile> create(const QString& folder, const QString& name);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    QFile& file() { return *file_; }
    // Writes out, closes and renames; the finished file's path, or "" when any
    // of it failed (and the partial file is gone).
    QString complete();

private:
    PartialFile(std::unique_ptr<QFile> file, QString folder, QString name);

    std::unique_ptr<QFile> file_;
    QString folder_;
    QString name_;
    bool completed_ = false;
};

// Where saved files go: the Downloads folder, the temporary folder when the
// platform reports none.
QString downloadFolder();

// Saves one file of the service into the download folder, says
// "Saved to <path>" with "Open" and "Show in folder", and opens it. The body is
// written as it arrives, off the interface thread; a download that fails leaves
// no file behind. Notices only while `context` is still there.
QCoro::Task<> downloadFile(QWidget* context, Api* api, ServiceFile file);

// Saves what `make` gives (run off the interface thread) into the download
// folder as `name` (cleaned here), then tells and opens it as downloadFile does.
// Nothing from `make` means it failed: no file is left, and that is told.
QCoro::Task<> saveFile(QWidget* context, QString name, std::function<QByteArray()> make);
