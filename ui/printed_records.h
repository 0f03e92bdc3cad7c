#pragma once
// The app's records on paper: an invoice with its payments, a piece of marked
// work, a test's marked answers. The records are read here into documents; the
// layout, the pages and the PDF are documents/ (PrintedDocument).
//
//   const PrintedDocument doc = invoiceDocument(invoice, u"Ada Obi"_s); // "Invoice INV-2027-0142"
//   pdfFileName(doc);                                                   // "Invoice INV-2027-0142.pdf"

#include "documents/printed_document.h"
#include "records/exams.h"
#include "records/family.h"
#include "records/work.h"

#include <QCoro/QCoroTask>
#include <QString>

class Api;
class Session;

// The school, the child, the invoice's number and dates, its lines with the
// total, the sum paid and the balance as the service wrote them, every payment
// with its date, method and receipt (reversed ones struck through and said so)
// and its status. `childName` may be empty (then no "Child" line).
PrintedDocument invoiceDocument(const Invoice& invoice, const QString& childName);

// The same, with the child's name found among the account's children (GET
// /children). Throws ApiException when they cannot be fetched.
QCoro::Task<PrintedDocument> invoiceDocumentFor(Api* api, qint64 childId, Invoice invoice);

// The assignment's title and class, when the work was handed in, the mark and
// the teacher's feedback, then the work itself (its text and the names of its
// files). Meant for work that has been handed in; without a submission it says
// only what the assignment is.
PrintedDocument markedWorkDocument(const Assignment& assignment, const QString& schoolName);

// Each question of the attempt with the options (right, wrong, chosen), the
// answer given, the marks and the teacher's feedback, under the total.
// `testTitle` and `className` name the test (empty: "Marked answers" alone).
PrintedDocument examReviewDocument(const ExamReview& review, const QString& testTitle,
                                   const QString& className, const QString& schoolName);

// The document's name as a PDF file's: "Invoice INV-2027-0142.pdf".
QString pdfFileName(const PrintedDocument& document);

// The name of the signed-in user's school `slug`; "" when it is not one of theirs.
QString schoolNameOf(Session* session, const QString& slug);
