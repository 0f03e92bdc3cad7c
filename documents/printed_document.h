#pragma once
// Documents for paper and PDF, laid out by the program for the page they go on
// (A4, Letter, whatever the printer holds) rather than pictures of a window: the
// program's logo and the school's name at the top of every page, the document's
// name and "Page 2 of 3" at its foot, and a body of titles, headings, text,
// facts and tables. A table breaks between its rows, never inside one (unless a
// single row is taller than a page), and repeats its header row on every page it
// goes on to. Every text is plain text: nothing in it is read as markup, so a
// name holding "<b>" or "&amp;" is printed as written. The PDF keeps its text as
// text (selectable, searchable) in the program's own fonts, embedded.
//
//   PrintedDocument doc(u"Invoice INV-2027-0142"_s, u"North High School"_s);
//   doc.addTitle(u"Invoice INV-2027-0142"_s);
//   doc.addFacts({{u"Child"_s, u"Ada Obi"_s}, {u"Due"_s, u"3 March 2027"_s}});
//   doc.addTable(lines);
//   const QByteArray pdf = doc.pdf(systemPaper());
//
// What a record looks like on paper is decided beside its page; this only lays
// out and paints. Painting works on any thread (onto a QPdfWriter or a QPrinter
// made there or handed over), so saving and printing run off the interface thread.

#include "orlavi_export.h"
#include "platform/printing.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QPageSize>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

struct PrintedColumn {
    QString title;
    qreal share = 1;       // of the table's width, against the other columns' shares
    bool alignEnd = false; // amounts and marks: against the column's right edge
    bool muted = false;    // the labels of facts
};

struct PrintedRow {
    QStringList cells;
    bool strong = false; // totals
    QList<int> struck;   // columns whose text is struck through (a reversed payment's receipt)
    bool warn = false;   // the amount still owed: its end-aligned cells in the warning colour
};

struct PrintedTable {
    QList<PrintedColumn> columns;
    QList<PrintedRow> rows;
    bool header = true; // a header row of the columns' titles, repeated on each page
    QString empty;      // said in place of the rows when there are none
};

// The mark in front of a choice of a marked question.
enum class PrintedMarker {
    right, // a right option (green tick)
    wrong, // chosen, and not right (red cross)
    other  // neither (grey ring)
};

class ORLAVI_EXPORT PrintedDocument : public Printable {
public:
    enum class Style {
        body,
        strong, // semi-bold
        muted,  // smaller, grey: notes
        mark,   // large, bold, green: a mark
        good    // green: accepted answers
    };

    // `name` says what it holds ("Invoice INV-2027-0142"): the print job's and
    // the PDF's title, and the foot of every page. `school` heads every page.
    PrintedDocument(QString name = {}, QString school = {});
    ~PrintedDocument() override;
    PrintedDocument(const PrintedDocument&);
    PrintedDocument& operator=(const PrintedDocument&);

    // The families of the program's body and heading fonts (Inter, Plus Jakarta Sans by default).
    void setFonts(QString body, QString heading);
    // The picture at the top left of every page; none leaves the school's name alone there.
    void setLogo(QImage logo);

    void addTitle(const QString& text);
    void addSubtitle(const QString& text); // muted, under the title
    void addHeading(const QString& text);  // a section's; kept on a page with what follows
    void addText(const QString& text, Style style = Style::body); // line breaks kept
    void addFacts(const QList<QPair<QString, QString>>& facts);   // label and value, one pair a line
    void addTable(const PrintedTable& table);
    void addOption(const QString& text, PrintedMarker marker);
    void addSpace(qreal points);

    QString name() const;
    QString school() const;

    // Printable: the pages laid out for `device`'s page, within margins of its
    // own where the device allows them; only the pages in the device's page
    // ranges when it has some. False when the device could not be painted on.
    QString jobName() const override;
    bool paint(QPagedPaintDevice* device) const override;

    // The whole document as a PDF on pages of `paper`; empty when it could not be made.
    QByteArray pdf(const QPageSize& paper) const;

    struct Data; // what was added, shared by copies until one of them changes

private:
    std::shared_ptr<Data> d_; // copied on write: documents are handed across threads
    Data& _edit();
};

// The paper that a locale's country uses: Letter in the United States, Canada,
// Mexico, the Philippines and the Letter countries of Central and South
// America; A4 everywhere else.
ORLAVI_EXPORT QPageSize paperFor(const QLocale& locale);
// The user's paper: the LC_PAPER setting where the C library keeps one (glibc),
// otherwise paperFor the system's locale.
ORLAVI_EXPORT QPageSize systemPaper();
