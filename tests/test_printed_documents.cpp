// The printed invoice, marked work and marked answers, read back from their
// PDF with poppler's tools: every text there in reading order and as written
// (markup in a name is printed as text), the program's fonts embedded, the page
// size of the user's paper, tables that break between rows with their header
// again on the next page, long text that goes on over pages, and page numbers.

#include "documents/printed_document.h"
#include "support/harness.h"
#include "support/pdf_reading.h"
#include "support/record_of.h"
#include "ui/printed_records.h"

#include <QBuffer>
#include <QPageRanges>
#include <QPdfWriter>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets a test data column hold a PrintedDocument. It has to stand outside any namespace and before
// the first addColumn() with that type.
Q_DECLARE_METATYPE(PrintedDocument)

namespace {

Invoice _invoice(const QByteArray& json) {
    return Invoice::read(recordOf(json));
}

// The names hold markup, a bare ampersand and an entity already written out, all of which must be
// printed letter for letter. The sums agree: 400,000 and 50,000 make 450,000, and with 150,000
// paid 300,000 remain. The reversed payment R-2 is listed but not part of the paid amount.
const QByteArray paperInvoiceJson = R"({"number": "INV-2027-0142", "school": "North & <b>High</b>",
    "term": "Spring 2027", "issued_on": "2027-03-01", "due_on": "2027-03-31",
    "status": "partial", "status_label": "Part paid",
    "lines": [{"label": "Tuition", "amount": {"text": "₦400,000.00"}},
              {"label": "Trip <i>fees</i> &amp; more", "amount": {"text": "₦50,000.00"}}],
    "total": {"text": "₦450,000.00"}, "paid": {"text": "₦150,000.00"}, "balance": {"text": "₦300,000.00"},
    "payments": [
      {"receipt_no": "R-1", "paid_on": "2027-03-03", "method": "bank_transfer", "reversed": false,
       "amount": {"text": "₦150,000.00"}},
      {"receipt_no": "R-2", "paid_on": "2027-03-04", "method": "card", "reversed": true,
       "amount": {"text": "₦50,000.00"}}]})";

// A label long enough to take two lines in the invoice's item column.
QString _longLabel(int n) {
    // The number is padded to two digits, 1 becoming "01", so all 60 labels have the same length
    // and none can be mistaken for another when the page is searched.
    return u"Item %1 of the term: materials, excursions and the activities that the school runs after"
           " its lessons for every learner of the class, charged once"_s.arg(n, 2, 10, QChar(u'0'));
}

// Only the lines are replaced. The total stays at ₦450,000.00 although 60 lines of ₦1,000.00 come
// to 60,000: the document prints the total it is given and does not add up the lines, and the test
// of the last page relies on that.
Invoice _longInvoice() {
    Json lines = Json::array();
    for (int n = 1; n <= 60; ++n)
        lines.push_back({{"label", _longLabel(n).toStdString()}, {"amount", {{"text", "₦1,000.00"}}}});
    Json invoice = Json::parse(paperInvoiceJson.toStdString());
    invoice["lines"] = lines;
    return Invoice::read(Record(invoice));
}

// In this raw string \n is JSON's own escape, so the feedback holds a real line break. The score
// is text while max_score is a number, and both must be printable.
const QByteArray paperAssignmentJson =
    R"({"id": 9, "title": "History <b>timeline</b>", "class": "Year 9 & History",
    "due_at": "2027-02-20T17:00:00", "max_score": 20, "instructions": "Draw it.",
    "submission": {"submitted_at": "2027-02-19T16:30:00", "late": false, "revision": 2, "marked": true,
      "score": "18", "feedback": "Clear &amp; careful.\nNext time add dates.",
      "body": "My timeline <script>x</script>", "files": [{"id": 1, "name": "timeline.pdf", "size": 2048}]}})";

// The two questions cover both kinds of answer: option ids, where [2] picks the option labelled
// "7", and free text. The score of 18 is printed as given; the marks of these two questions add up
// to only 3.
const QByteArray paperReviewJson = R"({"score": 18, "max_score": 20, "percent": 90, "questions": [
    {"prompt": "Which is <b>prime</b>?", "marks": 2, "marks_awarded": 2, "correct": true,
     "your_answer": [2], "options": [{"id": 1, "label": "4"}, {"id": 2, "label": "7", "correct": true}],
     "feedback": "Well done & quick."},
    {"prompt": "Name a river.", "marks": 3, "marks_awarded": 1, "correct": false, "your_answer": "Thames",
     "accepted_answers": ["Niger", "Benue"], "explanation": "Rivers of Nigeria."}]})";

} // namespace

// Each test turns a record into a document, renders it to PDF and reads that back, so what is
// compared is what a reader of the paper gets. The layout is judged by the order of the texts, the
// number of pages and their size, not by comparing images.
class TestPrintedDocuments : public QObject {
    Q_OBJECT

private slots:
    // When initTestCase() fails, Qt Test runs none of the other tests, so a missing tool gives one
    // clear message instead of a failure in every test that reads a PDF.
    void initTestCase() {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QFAIL("pdftotext is missing: install poppler-utils (./dev installs it)");
    }

    // The texts must occur in the given order, but others may stand between them, so a row lists
    // only what matters to it. The page foot is read last, which is why the page number closes
    // each list.
    void everyTextInOrder_data() {
        QTest::addColumn<PrintedDocument>("document");
        QTest::addColumn<QStringList>("texts");

        // Codes become words on the way: bank_transfer is printed as "bank transfer", and a
        // reversed payment keeps its amount but says so beside the method.
        QTest::newRow("invoice")
            << invoiceDocument(_invoice(paperInvoiceJson), u"<b>Ada</b> & Obi"_s)
            << QStringList{u"North & <b>High</b>"_s,
                           u"Invoice INV-2027-0142"_s,
                           u"Child <b>Ada</b> & Obi"_s,
                           u"School North & <b>High</b>"_s,
                           u"Term Spring 2027"_s,
                           u"Invoice number INV-2027-0142"_s,
                           u"Issued 1 Mar 2027"_s,
                           u"Due 31 Mar 2027"_s,
                           u"Status Part paid"_s,
                           u"What it is for"_s,
                           u"Item Amount"_s,
                           u"Tuition ₦400,000.00"_s,
                           u"Trip <i>fees</i> &amp; more ₦50,000.00"_s,
                           u"Total ₦450,000.00"_s,
                           u"Paid ₦150,000.00"_s,
                           u"Still to pay ₦300,000.00"_s,
                           u"Payments received"_s,
                           u"Receipt Date Method Amount"_s,
                           u"R-1 3 Mar 2027 bank transfer ₦150,000.00"_s,
                           u"R-2 4 Mar 2027 card · Reversed by the school ₦50,000.00"_s,
                           u"Payments are recorded by the school. Ask the school office about how to pay."_s,
                           u"Invoice INV-2027-0142"_s,
                           u"Page 1 of 1"_s};

        // Fields missing from the record do not remove the frame: the total lines and the payments
        // header are still printed, with a sentence in place of the payments. An empty child name
        // is allowed.
        QTest::newRow("invoice without payments or child")
            << invoiceDocument(_invoice(R"({"number": "INV-7", "school": "North High", "payments": []})"), {})
            << QStringList{u"North High"_s,
                           u"Invoice INV-7"_s,
                           u"School North High"_s,
                           u"Total"_s,
                           u"Still to pay"_s,
                           u"Payments received"_s,
                           u"Receipt Date Method Amount"_s,
                           u"No payments recorded yet."_s,
                           u"Page 1 of 1"_s};

        // The size of 2048 bytes is printed as 2 KB, the revision as a version, and the line break
        // in the feedback is read back as a space.
        const Assignment work = Assignment::read(recordOf(paperAssignmentJson));
        QTest::newRow("marked work") << markedWorkDocument(work, u"North & <b>High</b>"_s)
                                     << QStringList{u"North & <b>High</b>"_s,
                                                    u"History <b>timeline</b>"_s,
                                                    u"School North & <b>High</b>"_s,
                                                    u"Class Year 9 & History"_s,
                                                    u"Due Sat 20 Feb 2027, 5:00 pm"_s,
                                                    u"Handed in Fri 19 Feb 2027, 4:30 pm"_s,
                                                    u"Version 2"_s,
                                                    u"Out of 20"_s,
                                                    u"Mark: 18"_s,
                                                    u"Teacher feedback"_s,
                                                    u"Clear &amp; careful. Next time add dates."_s,
                                                    u"Your work"_s,
                                                    u"My timeline <script>x</script>"_s,
                                                    u"Files handed in"_s,
                                                    u"timeline.pdf (2 KB)"_s,
                                                    u"Marked work - History <b>timeline</b>"_s,
                                                    u"Page 1 of 1"_s};

        // Marked but without a score: the document must say that the mark is yet to be released
        // rather than print an empty one. The missing due date and the late flag are tested here
        // too.
        const Assignment unreleased = Assignment::read(recordOf(R"({"title": "Spelling", "class": "Year 9",
            "submission": {"submitted_at": "2027-02-19T16:30:00", "late": true, "marked": true, "revision": 1}})"));
        QTest::newRow("marked work, mark not released")
            << markedWorkDocument(unreleased, {})
            << QStringList{u"Spelling"_s,
                           u"Class Year 9"_s,
                           u"Due No deadline"_s,
                           u"Handed in Fri 19 Feb 2027, 4:30 pm (late)"_s,
                           u"Your teacher has marked this. The mark will show when it is released."_s,
                           u"Page 1 of 1"_s};

        // A question's heading joins the marks awarded, the marks possible and the verdict, as in
        // "1 / 3 · Not right". Chosen options are pointed out within the list of options, while a
        // free text answer gets a line of its own.
        const ExamReview review = ExamReview::read(recordOf(paperReviewJson));
        QTest::newRow("marked answers")
            << examReviewDocument(review, u"Algebra <b>quiz</b>"_s, u"Year 9 Maths"_s, u"North High"_s)
            << QStringList{u"North High"_s,
                           u"Algebra <b>quiz</b>"_s,
                           u"Marked answers"_s,
                           u"School North High"_s,
                           u"Class Year 9 Maths"_s,
                           u"Score 18 out of 20 (90%)"_s,
                           u"Question 1 · 2 / 2 · Right"_s,
                           u"Which is <b>prime</b>?"_s,
                           u"4"_s,
                           u"7 (your answer)"_s,
                           u"Teacher: Well done & quick."_s,
                           u"Question 2 · 1 / 3 · Not right"_s,
                           u"Name a river."_s,
                           u"Your answer Thames"_s,
                           u"Accepted: Niger, Benue"_s,
                           u"Rivers of Nigeria."_s,
                           u"Marked answers - Algebra <b>quiz</b>"_s,
                           u"Page 1 of 1"_s};
    }

    void everyTextInOrder() {
        QFETCH(PrintedDocument, document);
        QFETCH(QStringList, texts);
        const QByteArray pdf = document.pdf(QPageSize(QPageSize::A4));
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString text = PdfReading::text(pdf);
        // missingInOrder() returns the first text it cannot find after the ones before it, or an
        // empty string when all are there, so the failure message can name it.
        QVERIFY2(PdfReading::missingInOrder(text, texts).isEmpty(),
                 qPrintable(u"missing or out of order: \"%1\" in: %2"_s.arg(
                     PdfReading::missingInOrder(text, texts), text)));
        QCOMPARE(PdfReading::pages(pdf), 1);
        const QSizeF size = PdfReading::pageSize(pdf);
        // A4 is 210 by 297 mm, which is 595.28 by 841.89 points at 72 to the inch; rounding gives
        // 595 and 842.
        QCOMPARE(qRound(size.width()), 595);
        QCOMPARE(qRound(size.height()), 842);

        // The program's own fonts, each embedded: text stays text, shown the same anywhere.
        const QList<PdfReading::Font> fonts = PdfReading::fonts(pdf);
        QVERIFY(!fonts.isEmpty());
        QStringList names;
        for (const PdfReading::Font& font : fonts) {
            QVERIFY2(font.embedded, qPrintable(font.name + u" is not embedded"_s));
            QVERIFY2(font.name.startsWith(u"Inter"_s) || font.name.startsWith(u"PlusJakartaSans"_s),
                     qPrintable(font.name + u" is not one of the program's fonts"_s));
            // Keeps the family and drops the style, so that a name such as "Inter-Bold" counts as
            // "Inter". Both families must turn up in every document.
            names << font.name.section(u'-', 0, 0);
        }
        QVERIFY(names.contains(u"Inter"_s));
        QVERIFY(names.contains(u"PlusJakartaSans"_s));
    }

    // 60 lines, each taking two lines of text: the table goes on over pages,
    // every page of it under the header row again, and no line is cut in two.
    void longInvoiceBreaksBetweenRows_data() {
        QTest::addColumn<QPageSize>("paper");
        QTest::addColumn<QSize>("points");
        QTest::addColumn<int>("pages");
        // The page counts follow from the present layout: a change of margins, fonts or row
        // heights can move them. The A4 count is also used in pageRangesPrintThosePages.
        QTest::newRow("A4") << QPageSize(QPageSize::A4) << QSize(595, 842) << 4;
        QTest::newRow("Letter") << QPageSize(QPageSize::Letter) << QSize(612, 792) << 4;
    }

    void longInvoiceBreaksBetweenRows() {
        QFETCH(QPageSize, paper);
        QFETCH(QSize, points);
        QFETCH(int, pages);
        const QByteArray pdf = invoiceDocument(_longInvoice(), u"Ada Obi"_s).pdf(paper);
        QCOMPARE(PdfReading::pages(pdf), pages);
        const QSizeF size = PdfReading::pageSize(pdf);
        QCOMPARE(QSize(qRound(size.width()), qRound(size.height())), points);

        // Carries on from page to page and moves forward only when a line is found whole, so the
        // lines must come in order and none may be skipped.
        int next = 1; // the invoice line expected next
        for (int page = 1; page <= pages; ++page) {
            const QString text = PdfReading::text(pdf, page);
            QVERIFY2(text.startsWith(u"North & <b>High</b>"_s), qPrintable(text.left(80)));
            QVERIFY(text.endsWith(u"Page %1 of %2"_s.arg(page).arg(pages)));
            // Is -1 on a page without the table header. That is allowed only if no invoice line
            // stands on the page, as the check inside the loop requires the header above each
            // line.
            const qsizetype header = text.indexOf(u"Item Amount"_s);
            int onPage = 0;
            while (next <= 60) {
                // The amount is part of the search, so a label whose amount has slipped to the
                // next page does not count as found.
                const qsizetype at = text.indexOf(_longLabel(next) + u" ₦1,000.00"_s);
                if (at < 0)
                    break;
                // Under this page's header row, whole, with its amount.
                QVERIFY2(header >= 0 && header < at,
                         qPrintable(u"page %1 has no header above line %2"_s.arg(page).arg(next)));
                ++next;
                ++onPage;
            }
            // The last page is excepted, as it may hold nothing but the totals and the payments.
            if (page < pages)
                QVERIFY2(onPage > 0, qPrintable(u"page %1 holds no line"_s.arg(page)));
            // A line begun on this page and finished on the next would be found on neither.
            if (next <= 60)
                QVERIFY(!text.contains(u"Item %1 of the term"_s.arg(next, 2, 10, QChar(u'0'))) ||
                        page == pages);
        }
        // Each line found moves the number on by one, so 61 means that all 60 were printed whole.
        QCOMPARE(next, 61);
        const QString last = PdfReading::text(pdf, pages);
        QVERIFY(PdfReading::missingInOrder(
                    last, {u"Total ₦450,000.00"_s, u"Still to pay"_s, u"Payments received"_s})
                    .isEmpty());
    }

    // A written answer longer than a page goes on over the next ones, line by
    // line, nothing of it lost.
    void longTextGoesOnOverPages() {
        QStringList sentences;
        // The sentences are numbered so that the first one lost can be named by the comparison
        // below.
        for (int n = 1; n <= 240; ++n)
            sentences << u"Sentence %1 of a long essay about rivers."_s.arg(n);
        Json review = Json::parse(paperReviewJson.toStdString());
        // Replaces the free text answer of the second question. The accepted answers and the
        // explanation are printed after it, so they show that the document goes on once the long
        // text has ended.
        review["questions"][1]["your_answer"] = sentences.join(u' ').toStdString();
        const PrintedDocument doc =
            examReviewDocument(ExamReview::read(Record(review)), u"Essay"_s, {}, u"North High"_s);
        const QByteArray pdf = doc.pdf(QPageSize(QPageSize::A4));
        const int pages = PdfReading::pages(pdf);
        QVERIFY(pages >= 2);
        QString all;
        for (int page = 1; page <= pages; ++page) {
            QString text = PdfReading::text(pdf, page);
            // Each page's body between its top and its foot.
            const QString top = u"North High "_s;
            const QString foot = u" Marked answers - Essay Page %1 of %2"_s.arg(page).arg(pages);
            QVERIFY(text.startsWith(top));
            QVERIFY(text.endsWith(foot));
            // A sentence may begin on one page and end on the next. With the head and foot left
            // in, they would stand in the middle of it and the search would miss it, so they are
            // cut off and the pages joined with a space.
            all += text.mid(top.size(), text.size() - top.size() - foot.size()) + u' ';
        }
        QCOMPARE(PdfReading::missingInOrder(all, sentences), QString());
        QVERIFY(PdfReading::missingInOrder(all, {u"Accepted: Niger, Benue"_s, u"Rivers of Nigeria."_s})
                    .isEmpty());
    }

    // A table row taller than a whole page cannot stay on one: its text goes
    // on over pages rather than being cut off.
    void rowTallerThanAPageKeepsItsText() {
        QStringList words;
        for (int n = 1; n <= 900; ++n)
            words << u"word%1"_s.arg(n);
        Json invoice = Json::parse(paperInvoiceJson.toStdString());
        // Only the first line's label grows; the second line stays to show that the table
        // continues after the tall row.
        invoice["lines"][0]["label"] = words.join(u' ').toStdString();
        const QByteArray pdf =
            invoiceDocument(Invoice::read(Record(invoice)), {}).pdf(QPageSize(QPageSize::A4));
        QVERIFY(PdfReading::pages(pdf) >= 2);
        // The whole PDF is read in one go here. Single words are not split by a page's head or
        // foot, so these need not be cut out as they are for the sentences above.
        const QString all = PdfReading::text(pdf);
        QVERIFY(PdfReading::missingInOrder(all, words).isEmpty());
        // The row's own amount and the label of the next row must follow the last word, so neither
        // is lost when the row runs over pages.
        QVERIFY(PdfReading::missingInOrder(all,
                                           {u"word900"_s, u"₦400,000.00"_s, u"Trip <i>fees</i> &amp; more"_s})
                    .isEmpty());
    }

    // A printer asked for some pages gets those alone, numbered as in the whole.
    void pageRangesPrintThosePages() {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        {
            // The writer is destroyed at the end of this scope, before the bytes are read, so that
            // the PDF in the buffer is complete.
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPageRanges ranges;
            ranges.addPage(2);
            // paint() is given nothing but the writer, so it has to take the wanted pages from
            // there.
            writer.setPageRanges(ranges);
            QVERIFY(invoiceDocument(_longInvoice(), {}).paint(&writer));
        }
        QCOMPARE(PdfReading::pages(pdf), 1);
        // One page in the file, yet numbered 2 of 4: the document is laid out as a whole before
        // pages are left out, and 4 is the count expected for A4 above.
        QVERIFY(PdfReading::text(pdf).endsWith(u"Page 2 of 4"_s));
    }

    // The country decides and not the language: French in Canada gets Letter, while English in
    // Nigeria and in the United Kingdom gets A4. The C locale, which names no country, gets A4 as
    // well.
    void paperOfTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("paper");
        QTest::newRow("United States")
            << QLocale(QLocale::English, QLocale::UnitedStates) << int(QPageSize::Letter);
        QTest::newRow("Canada, French")
            << QLocale(QLocale::French, QLocale::Canada) << int(QPageSize::Letter);
        QTest::newRow("Mexico") << QLocale(QLocale::Spanish, QLocale::Mexico) << int(QPageSize::Letter);
        QTest::newRow("Philippines") << QLocale(QLocale::Filipino, QLocale::Philippines)
                                     << int(QPageSize::Letter);
        QTest::newRow("Nigeria") << QLocale(QLocale::English, QLocale::Nigeria) << int(QPageSize::A4);
        QTest::newRow("United Kingdom")
            << QLocale(QLocale::English, QLocale::UnitedKingdom) << int(QPageSize::A4);
        QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << int(QPageSize::A4);
        QTest::newRow("C") << QLocale::c() << int(QPageSize::A4);
    }

    void paperOfTheLocale() {
        QFETCH(QLocale, locale);
        QFETCH(int, paper);
        // Both sides are compared as the integer value of the page size id, the form in which the
        // data column holds it.
        QCOMPARE(int(paperFor(locale).id()), paper);
    }

    // The tests run in the C.UTF-8 locale, whose paper is A4.
    void systemPaperFollowsTheLocale() { QCOMPARE(systemPaper().id(), QPageSize::A4); }

    // The file name is built from the document's title and keeps its markup as written. Where the
    // number or the title is missing, the joining space or dash goes too, leaving "Invoice.pdf" or
    // "Marked answers.pdf".
    void fileNamesSayWhatTheyHold() {
        QCOMPARE(pdfFileName(invoiceDocument(_invoice(paperInvoiceJson), {})),
                 u"Invoice INV-2027-0142.pdf"_s);
        QCOMPARE(pdfFileName(invoiceDocument(_invoice("{}"), {})), u"Invoice.pdf"_s);
        QCOMPARE(pdfFileName(markedWorkDocument(Assignment::read(recordOf(paperAssignmentJson)), {})),
                 u"Marked work - History <b>timeline</b>.pdf"_s);
        QCOMPARE(
            pdfFileName(examReviewDocument(ExamReview::read(recordOf(paperReviewJson)), u"Quiz 2"_s, {}, {})),
            u"Marked answers - Quiz 2.pdf"_s);
        QCOMPARE(pdfFileName(examReviewDocument(ExamReview::read(recordOf(paperReviewJson)), {}, {}, {})),
                 u"Marked answers.pdf"_s);
    }
};

ORLAVI_TEST_MAIN(TestPrintedDocuments)
#include "test_printed_documents.moc"
