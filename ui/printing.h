#pragma once
// "Print" and "Save as PDF" for the record a page shows: the system's print
// dialog, opened without blocking the window, or a PDF in Downloads saved
// through saveFile (never over another file, under a partial name until
// complete), told with "Open" and "Show in folder". The document is asked for
// when the user asks, so it holds the record as it is shown then.
//
//   offerPrinting(this, u"invoice"_s, [session, childId, invoice] {
//       return invoiceDocumentFor(&session->api(), childId, invoice);
//   });
//   offerPrinting(this, u"exam-review"_s, documentOf([review, school] { return examReviewDocument(...); }));

#include "documents/printed_document.h"
#include "records/work.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;
class Session;

// Makes the document to print; may fetch what it needs (and throw ApiException).
using DocumentMaker = std::function<QCoro::Task<PrintedDocument>()>;

// A maker of a document that `make` gives at once, when it is asked for.
DocumentMaker documentOf(std::function<PrintedDocument()> make);

// The print dialog over `context`'s window; on "Print", the document printed
// and "Sent to the printer." told. A failure is told as a notice.
QCoro::Task<> printDocument(QWidget* context, DocumentMaker make);

// The document as a PDF in Downloads, named for what it holds
// ("Invoice INV-2027-0142.pdf"), on the user's paper (systemPaper).
QCoro::Task<> saveDocumentAsPdf(QWidget* context, DocumentMaker make);

// "Print" and "Save as PDF" in the title bar of `page` (a page on the page
// stack), objectNames "<prefix>-print" and "<prefix>-save-pdf", and the
// system's Print keys (Ctrl+P) while the page is on top and no dialog is open.
// A null maker takes them away. Called again after a reload, it replaces them.
void offerPrinting(QWidget* page, const QString& prefix, DocumentMaker make);

// The document of an assignment's marked work, for offerPrinting: null (no
// printing) until the work has been marked.
DocumentMaker markedWorkPrinting(Session* session, QString slug, Assignment assignment);
