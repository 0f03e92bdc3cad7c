/*
 * Answers questions about a PDF by running poppler's command-line tools and picking their output
 * apart. The text, page count, page size and font readers share one runner, which writes the bytes
 * to a temporary file and returns the tool's standard output. A failure there becomes empty
 * output, and the readers turn that into their own empty result, or -1 for the page count. The
 * picture of the first page has its own run, since its result is a file.
 */
#include "support/pdf_reading.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The output of `program` run on the PDF written to a file of its own.
QString _run(const QString& program, QStringList arguments, const QByteArray& pdf) {
    // Removed with its contents on return. The process is declared later and so destroyed earlier,
    // which ends a tool that timed out before its input disappears.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"document.pdf"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    // Closing flushes what QFile still buffers; without it the tool could read a cut-off document.
    file.close();
    for (QString& argument : arguments)
        if (argument == u"%pdf"_s)
            argument = path;
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also gives false when the program could not be started, so a tool that is
    // not installed yields empty output too.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString _collapsed(const QString& text) {
    return text.simplified();
}

} // namespace

namespace PdfReading {

QString text(const QByteArray& pdf, int page) {
    QStringList arguments{u"-raw"_s, u"-enc"_s, u"UTF-8"_s};
    // Page 2 becomes "-f 2 -l 2"; with 0 no range is given and the whole document is read.
    if (page > 0)
        arguments << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    arguments << u"%pdf"_s << u"-"_s;
    return _collapsed(_run(u"pdftotext"_s, arguments, pdf));
}

int pages(const QByteArray& pdf) {
    const QString info = _run(u"pdfinfo"_s, {u"%pdf"_s}, pdf);
    // The multiline option lets ^ match at the start of the "Pages:" line, which is not the first
    // line of the output.
    const auto match =
        QRegularExpression(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QSizeF pageSize(const QByteArray& pdf) {
    const QString info = _run(u"pdfinfo"_s, {u"%pdf"_s}, pdf);
    const auto match =
        QRegularExpression(u"^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s, QRegularExpression::MultilineOption)
            .match(info);
    if (!match.hasMatch())
        return {};
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

QList<Font> fonts(const QByteArray& pdf) {
    const QStringList lines = _run(u"pdffonts"_s, {u"%pdf"_s}, pdf).split(u'\n', Qt::SkipEmptyParts);
    QList<Font> found;
    // name, type (one or two words), encoding, emb, sub, uni, object, generation
    static const QRegularExpression row(
        u"^(\\S+)\\s+(.+?)\\s+(\\S+)\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"_s);
    // The first two lines are the column titles and the dashes under them. With less output than
    // that, mid gives an empty list.
    for (const QString& line : lines.mid(2)) {
        // The type grows until the rest fits: in "ABCDEF+Inter CID TrueType Identity-H yes yes yes
        // 12 0" it becomes "CID TrueType", because yes or no must follow the encoding.
        const auto match = row.match(line.trimmed());
        if (!match.hasMatch())
            continue;
        QString name = match.captured(1);
        name.remove(QRegularExpression(u"^[A-Z]{6}\\+"_s));
        found.append({name, match.captured(2), match.captured(4) == u"yes"_s});
    }
    return found;
}

QString missingInOrder(const QString& text, const QStringList& expected) {
    qsizetype from = 0;
    for (const QString& item : expected) {
        const QString wanted = _collapsed(item);
        const qsizetype at = text.indexOf(wanted, from);
        if (at < 0)
            return item;
        // The next search starts behind this match, so an item listed twice must occur twice:
        // {"Total", "Total"} fails on "Total 5".
        from = at + wanted.size();
    }
    return {};
}

bool firstPagePicture(const QByteArray& pdf, const QString& path, int dpi) {
    QTemporaryDir dir;
    const QString source = dir.filePath(u"document.pdf"_s);
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return false;
    file.close();
    // pdftoppm adds ".png" by itself, so "out/page.png" is passed as "out/page". With -singlefile
    // no page number is put into the name.
    QString stem = path;
    if (stem.endsWith(u".png"_s))
        stem.chop(4);
    const int code =
        QProcess::execute(u"pdftoppm"_s, {u"-png"_s, u"-singlefile"_s, u"-r"_s, QString::number(dpi), u"-f"_s,
                                          u"1"_s, u"-l"_s, u"1"_s, source, stem});
    return code == 0 && QFile::exists(stem + u".png"_s);
}

} // namespace PdfReading
