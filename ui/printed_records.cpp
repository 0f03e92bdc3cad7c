/*
 * Turns invoices, marked assignments and exam reviews into PrintedDocument values by adding
 * titles, facts, tables and text one after another. Each builder starts from _document, which sets
 * the fonts and the logo, and passes its facts through _present so that a missing value leaves no
 * bare label. The builders work from their arguments alone; invoiceDocumentFor first waits for the
 * list of children, then hands over to invoiceDocument. The name given to a document when it is
 * created is what pdfFileName later turns into a file name.
 */
#include "ui/printed_records.h"

#include "api/api.h"
#include "records/shell.h"
#include "session/session.h"
#include "ui/format.h"
#include "ui/theme.h"

#include <QImage>

using namespace Qt::StringLiterals;

namespace {

PrintedDocument _document(const QString& name, const QString& school) {
    PrintedDocument doc(name, school);
    doc.setFonts(Brand::bodyFamily(), Brand::headingFamily());
    doc.setLogo(QImage(u":/logo.png"_s));
    return doc;
}

// Paper is kept: its times say the year always ("Tue 4 Mar 2025, 3:05 pm").
QString _paperTime(const std::optional<QString>& text) {
    // When parseTime finds no time the result is empty rather than a placeholder, so a fact made
    // of it alone is dropped by _present.
    const std::optional<QDateTime> t = parseTime(text);
    if (!t)
        return {};
    const QDate day = t->date();
    return shortDayName(day.dayOfWeek()) + u' ' + QString::number(day.day()) + u' ' +
           shortMonthName(day.month()) + u' ' + QString::number(day.year()) + u", "_s + clock(*t);
}

// The facts whose values are not empty, in order.
QList<QPair<QString, QString>> _present(const QList<QPair<QString, QString>>& facts) {
    // Only the value is tested, not the label, so callers can list each fact they might have and
    // leave the choice to this.
    QList<QPair<QString, QString>> shown;
    for (const auto& fact : facts)
        if (!fact.second.isEmpty())
            shown.append(fact);
    return shown;
}

// Shares need not add up to 1: the invoice's lines use 3 and 1, its payments 1.3, 1.1, 2 and 1.1.
PrintedColumn _column(const QString& title, qreal share, bool alignEnd = false) {
    PrintedColumn column;
    column.title = title;
    column.share = share;
    column.alignEnd = alignEnd;
    return column;
}

// Sets only the cells and the strong look; a caller that needs `warn` or `struck` sets it on the
// returned row before appending it.
PrintedRow _row(QStringList cells, bool strong = false) {
    PrintedRow row;
    row.cells = std::move(cells);
    row.strong = strong;
    return row;
}

} // namespace

PrintedDocument invoiceDocument(const Invoice& invoice, const QString& childName) {
    const QString title = u"Invoice "_s + invoice.number;
    // With an empty number the title is "Invoice " with a trailing space; trimming makes the
    // document's name plain "Invoice".
    PrintedDocument doc = _document(title.trimmed(), invoice.school);
    doc.addTitle(title);
    doc.addFacts(_present({{u"Child"_s, childName},
                           {u"School"_s, invoice.school},
                           {u"Term"_s, invoice.term},
                           {u"Invoice number"_s, invoice.number},
                           {u"Issued"_s, dayText(invoice.issuedOn)},
                           {u"Due"_s, dayText(invoice.dueOn)},
                           {u"Status"_s, invoice.statusLabel}}));

    doc.addHeading(u"What it is for"_s);
    PrintedTable lines;
    lines.columns = {_column(u"Item"_s, 3), _column(u"Amount"_s, 1, true)};
    for (const InvoiceLine& line : invoice.lines)
        lines.rows.append(_row({line.label, line.amount.text}));
    // Nothing is added up here: total, paid and balance are the invoice's own texts, so a change
    // to the lines above does not change them.
    lines.rows.append(_row({u"Total"_s, invoice.total.text}, true));
    lines.rows.append(_row({u"Paid"_s, invoice.paid.text}));
    PrintedRow owed = _row({u"Still to pay"_s, invoice.balance.text}, true);
    owed.warn = true;
    lines.rows.append(std::move(owed));
    doc.addTable(lines);

    doc.addHeading(u"Payments received"_s);
    PrintedTable payments;
    payments.columns = {_column(u"Receipt"_s, 1.3), _column(u"Date"_s, 1.1), _column(u"Method"_s, 2),
                        _column(u"Amount"_s, 1.1, true)};
    payments.empty = u"No payments recorded yet."_s;
    for (const Payment& payment : invoice.payments) {
        // replace() changes a string in place, so it works on a copy of the const payment's
        // method: "bank_transfer" prints as "bank transfer", followed by the reversal note when
        // there is one.
        const QString method = QString(payment.method).replace(u'_', u' ') +
                               (payment.reversed ? u" · Reversed by the school"_s : QString());
        PrintedRow row = _row({payment.receiptNo, dayText(payment.paidOn), method, payment.amount.text});
        if (payment.reversed)
            row.struck = {0};
        payments.rows.append(std::move(row));
    }
    doc.addTable(payments);
    doc.addText(u"Payments are recorded by the school. Ask the school office about how to pay."_s,
                PrintedDocument::Style::muted);
    return doc;
}

// The invoice is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle while the children are being fetched.
QCoro::Task<PrintedDocument> invoiceDocumentFor(Api* api, qint64 childId, Invoice invoice) {
    const QList<ChildSummary> children = co_await fetchChildren(api);
    // Stays empty when no child has this id, and the invoice is then made without its Child line
    // instead of failing.
    QString name;
    for (const ChildSummary& child : children)
        if (child.id == childId)
            name = child.name;
    co_return invoiceDocument(invoice, name);
}

PrintedDocument markedWorkDocument(const Assignment& assignment, const QString& schoolName) {
    // An assignment titled "Essay" gives the name "Marked work - Essay"; an untitled one has no
    // dangling dash.
    const QString name =
        assignment.title.isEmpty() ? u"Marked work"_s : u"Marked work - "_s + assignment.title;
    PrintedDocument doc = _document(name, schoolName);
    doc.addTitle(assignment.title);

    QList<QPair<QString, QString>> facts{{u"School"_s, schoolName}, {u"Class"_s, assignment.className}};
    // "No deadline" is said only when dueAt is absent. A dueAt that cannot be parsed gives an
    // empty value, so the Due line is dropped rather than denying that there is a deadline.
    facts.append({u"Due"_s, assignment.dueAt ? _paperTime(assignment.dueAt) : u"No deadline"_s});
    const std::optional<Submission>& submission = assignment.submission;
    if (submission) {
        facts.append({u"Handed in"_s,
                      _paperTime(submission->submittedAt) + (submission->late ? u" (late)"_s : u""_s)});
        // Revision 1 gets no line; revision 2 prints as Version 2.
        if (submission->revision > 1)
            facts.append({u"Version"_s, QString::number(submission->revision)});
    }
    if (assignment.maxScore)
        facts.append({u"Out of"_s, QString::number(*assignment.maxScore)});
    doc.addFacts(_present(facts));
    // Must come before the code below, which dereferences the submission without testing it again.
    if (!submission)
        return doc;

    // A score is printed whatever `marked` says. Marked without a score gives the waiting note,
    // and with neither nothing is said about a mark.
    if (submission->score)
        doc.addText(u"Mark: "_s + *submission->score, PrintedDocument::Style::mark);
    else if (submission->marked)
        doc.addText(u"Your teacher has marked this. The mark will show when it is released."_s,
                    PrintedDocument::Style::muted);
    if (!submission->feedback.isEmpty()) {
        doc.addHeading(u"Teacher feedback"_s);
        doc.addText(submission->feedback);
    }
    // The outer test keeps the heading from standing over nothing; the inner ones let the text or
    // the files come alone.
    if (!submission->body.isEmpty() || !submission->files.isEmpty()) {
        doc.addHeading(u"Your work"_s);
        if (!submission->body.isEmpty())
            doc.addText(submission->body);
        if (!submission->files.isEmpty()) {
            QStringList files;
            for (const Attachment& file : submission->files)
                files.append(file.file.name + u" ("_s + fileSize(file.size) + u")"_s);
            doc.addText(u"Files handed in"_s, PrintedDocument::Style::strong);
            doc.addText(files.join(u'\n'));
        }
    }
    return doc;
}

PrintedDocument examReviewDocument(const ExamReview& review, const QString& testTitle,
                                   const QString& className, const QString& schoolName) {
    const QString name = testTitle.isEmpty() ? u"Marked answers"_s : u"Marked answers - "_s + testTitle;
    PrintedDocument doc = _document(name, schoolName);
    // Without a test title "Marked answers" becomes the title itself, and the subtitle is left out
    // so that it is not said twice.
    doc.addTitle(testTitle.isEmpty() ? u"Marked answers"_s : testTitle);
    if (!testTitle.isEmpty())
        doc.addSubtitle(u"Marked answers"_s);
    doc.addFacts(_present(
        {{u"School"_s, schoolName},
         {u"Class"_s, className},
         {u"Score"_s, review.score + u" out of "_s + review.maxScore + u" ("_s + review.percent + u"%)"_s}}));

    int number = 0;
    for (const ReviewQuestion& question : review.questions) {
        // The number is raised before it is used, so questions count from 1 in the order of the
        // review. A full heading reads "Question 3 · 2 / 5 · Right"; the marks and the verdict are
        // left out when unknown.
        QStringList header{u"Question "_s + QString::number(++number)};
        if (question.marksAwarded)
            header.append(*question.marksAwarded + u" / "_s + question.marks);
        // Comparing with both true and false leaves room for a third state: an optional without a
        // value equals neither, and the question gets no verdict.
        if (question.correct == true)
            header.append(u"Right"_s);
        else if (question.correct == false)
            header.append(u"Not right"_s);
        doc.addHeading(header.join(u" · "_s));
        doc.addText(question.prompt, PrintedDocument::Style::strong);
        for (const ReviewOption& option : question.options) {
            const bool chosen = question.chosen.contains(option.id);
            // Correctness is tested before choice, so a correct option is marked right even when
            // it was not chosen. If A is correct and B was chosen, A gets right, B gets wrong and
            // the others get other.
            const PrintedMarker marker = option.correct ? PrintedMarker::right
                                         : chosen       ? PrintedMarker::wrong
                                                        : PrintedMarker::other;
            doc.addOption(option.label + (chosen ? u"  (your answer)"_s : u""_s), marker);
        }
        // A written answer that is present but empty prints "(no answer)"; an absent one prints no
        // answer block at all.
        if (question.written) {
            doc.addText(u"Your answer"_s, PrintedDocument::Style::strong);
            doc.addText(question.written->isEmpty() ? u"(no answer)"_s : *question.written);
        }
        if (!question.accepted.isEmpty())
            doc.addText(u"Accepted: "_s + question.accepted.join(u", "_s), PrintedDocument::Style::good);
        if (!question.feedback.isEmpty())
            doc.addText(u"Teacher: "_s + question.feedback);
        if (!question.explanation.isEmpty())
            doc.addText(question.explanation, PrintedDocument::Style::muted);
    }
    return doc;
}

QString pdfFileName(const PrintedDocument& document) {
    const QString name = document.name().trimmed();
    // A name made only of spaces counts as empty and gives "Document.pdf", never a bare ".pdf".
    return (name.isEmpty() ? u"Document"_s : name) + u".pdf"_s;
}

QString schoolNameOf(Session* session, const QString& slug) {
    if (!session)
        return {};
    // A slug that matches none of the institutions gives an empty name, which the builders'
    // _present then drops along with its School label.
    for (const Institution& school : Me::of(*session).institutions)
        if (school.slug == slug)
            return school.name;
    return {};
}
