#pragma once
// A file that the service offers for download: an attachment, a teacher's file,
// a document of an application.

#include <QString>

class Record;

struct ServiceFile {
    QString name; // as the service wrote it; cleaned before it names a file here
    QString url;  // the service path or address it is fetched from

    static ServiceFile read(const Record& record);
};
