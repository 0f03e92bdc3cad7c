#pragma once
// Saving files that the service sends: names made safe for this computer, new
// files that never replace or follow anything already there, and the download
// of an attachment into the Downloads folder.
//
//   const QString name = cleanFileName(file.name);      // "a/b:c.txt" -> "a_b_c.txt"
//   downloadFile(this, &session->api(), file);          // saves, tells, opens

#include "records/files.h"
#include "ui/file_names.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class Api;
class QFile;
class QWidget;

// Creates and opens for writing a new file in `folder` named `name` (already
// cleaned), or its next free numbered name. Never replaces a file and never
// follows a link planted under the name. Null when no file could be created.
// Blocking file work: run it off the interface thread.
std::unique_ptr<QFile> createNewFile(const QString& folder, const QString& name);

// Saves one file of the service into the Downloads folder (the
// temporary folder when there is none), says "Saved to <path>" and opens it.
// The body is written as it arrives, off the interface thread; a download that
// fails leaves no file behind. Notices only while `context` is still there.
QCoro::Task<> downloadFile(QWidget* context, Api* api, ServiceFile file);
