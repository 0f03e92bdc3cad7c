#pragma once
// A PDF read back with poppler's tools (Debian's poppler-utils), as a reader's
// PDF viewer or search would see it: its text, its pages, its fonts.
//
//   const QString text = PdfReading::text(pdf);            // every page, spaces collapsed
//   QCOMPARE(PdfReading::missingInOrder(text, {u"Invoice INV-1"_s, u"Total"_s}), QString());
//   QCOMPARE(PdfReading::pages(pdf), 2);

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace PdfReading {

// The text in the order it is drawn (pdftotext -raw), all of it or of page
// `page` (from 1), each run of white space made one space.
QString text(const QByteArray& pdf, int page = 0);
int pages(const QByteArray& pdf);
// The first page's size in points (A4 is 595 × 842, Letter 612 × 792).
QSizeF pageSize(const QByteArray& pdf);

struct Font {
    QString name; // without the subset's prefix
    QString type;
    bool embedded = false;
};
QList<Font> fonts(const QByteArray& pdf);

// The first of `expected` that is not found in `text` after the ones before
// it, each with its white space collapsed; "" when all are there in order.
QString missingInOrder(const QString& text, const QStringList& expected);

// Writes the first page as a PNG at `dpi` to `path` (pdftoppm); false when it failed.
bool firstPagePicture(const QByteArray& pdf, const QString& path, int dpi = 60);

} // namespace PdfReading
