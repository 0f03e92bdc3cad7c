#pragma once
// Names for files that the service names: made safe to create on this computer
// and numbered when taken. Plain text work, apart from the downloads that use it
// so that it can be fuzzed on its own.

#include <QString>

// A file name from the service made safe to create here: each of < > : " / \ | ? *
// and every control character becomes "_"; trailing dots and spaces are dropped;
// an empty name (or "." or "..") becomes "download"; a name longer than 255 bytes
// in UTF-8 is shortened before its extension.
QString cleanFileName(const QString& name);

// The n-th other name tried when `name` is taken: "report (2).pdf" for
// "report.pdf", "notes (1)" for "notes", ".profile (1)" for ".profile"; kept
// within 255 bytes like cleanFileName. `name` is the cleaned name, never an
// earlier candidate.
QString numberedFileName(const QString& name, int n);

// The name a file is written under until it is complete: "report.pdf.part",
// the start of `name` kept within 255 bytes with the ending.
QString partialFileName(const QString& name);

// The longest a file name may be, in bytes of UTF-8.
inline constexpr qsizetype maxFileNameBytes = 255;
