#pragma once
#include <QByteArray>
#include <QString>

// A file picked for upload, read whole into memory when it was picked.
struct UploadFile {
    QString name; // without its folder
    QByteArray bytes;
    qsizetype size() const { return bytes.size(); }
};
