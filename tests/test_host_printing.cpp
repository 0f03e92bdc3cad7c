// The host's real printer: the system's print dialog (QPrintDialog) is opened
// without blocking the window, found among the top-level windows and answered
// as a person would; "Print" to a PDF file paints the document there, off the
// interface thread, and "Cancel" prints nothing.

#include "documents/printed_document.h"
#include "host/platform_services.h"
#include "support/harness.h"
#include "support/pdf_reading.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QPrintDialog* _openPrintDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QPrintDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

struct Printing {
    bool done = false;
    PrintOutcome outcome = PrintOutcome::failed;
};

QCoro::Task<> _print(DocumentPrinter* printer, QWidget* parent, std::shared_ptr<const Printable> document,
                     Printing* out) {
    const PrintOutcome outcome = co_await printer->print(parent, document);
    out->outcome = outcome;
    out->done = true;
}

std::shared_ptr<const Printable> _document() {
    PrintedDocument doc(u"Invoice INV-9"_s, u"North High"_s);
    doc.addTitle(u"Invoice INV-9"_s);
    doc.addFacts({{u"Child"_s, u"Ada <b>Obi</b>"_s}});
    return std::make_shared<PrintedDocument>(doc);
}

} // namespace

class TestHostPrinting : public QObject {
    Q_OBJECT

    QWidget* window_ = nullptr;

private slots:
    void init() {
        window_ = new QWidget;
        window_->resize(800, 600);
        window_->show();
    }
    void cleanup() {
        delete window_;
        window_ = nullptr;
    }

    // The dialog is the window's, modal to it alone, and the event loop keeps
    // running while it is open: nothing waits inside exec().
    void dialogOpensWithoutBlocking() {
        DialogPrinter printer;
        Printing printing;
        _print(&printer, window_, _document(), &printing);
        QTRY_VERIFY_WITH_TIMEOUT(_openPrintDialog(), 20000);
        QPrintDialog* dialog = _openPrintDialog();
        QCOMPARE(dialog->parentWidget(), window_);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->printer()->docName(), u"Invoice INV-9"_s);
        // No printer here: the user's paper, A4 in the tests' C locale.
        QCOMPARE(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        bool ticked = false;
        QTimer::singleShot(10, window_, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QVERIFY(!printing.done);
        dialog->reject();
        QTRY_VERIFY(printing.done);
        QCOMPARE(printing.outcome, PrintOutcome::cancelled);
    }

    void printsToAFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"printed.pdf"_s);
        DialogPrinter printer;
        Printing printing;
        _print(&printer, window_, _document(), &printing);
        QTRY_VERIFY_WITH_TIMEOUT(_openPrintDialog(), 20000);
        QPrintDialog* dialog = _openPrintDialog();
        // Where there are no printers, the dialog offers printing to a PDF file.
        auto* destinations = dialog->findChild<QComboBox*>(u"printers"_s);
        QVERIFY(destinations);
        const int toFile = destinations->findText(u"Print to File (PDF)"_s);
        QVERIFY(toFile >= 0);
        destinations->setCurrentIndex(toFile);
        auto* file = dialog->findChild<QLineEdit*>(u"filename"_s);
        QVERIFY(file);
        file->setText(path);
        dialog->accept();
        QTRY_VERIFY_WITH_TIMEOUT(printing.done, 20000);
        QCOMPARE(printing.outcome, PrintOutcome::printed);
        QFile printed(path);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const QByteArray pdf = printed.readAll();
        QCOMPARE(PdfReading::pages(pdf), 1);
        QCOMPARE(
            PdfReading::missingInOrder(PdfReading::text(pdf), {u"North High"_s, u"Invoice INV-9"_s,
                                                               u"Child Ada <b>Obi</b>"_s, u"Page 1 of 1"_s}),
            QString());
    }

    // The window closing under the dialog takes it along: nothing is printed.
    void windowGoneWhileAsking() {
        DialogPrinter printer;
        Printing printing;
        _print(&printer, window_, _document(), &printing);
        QTRY_VERIFY_WITH_TIMEOUT(_openPrintDialog(), 20000);
        delete window_;
        window_ = nullptr;
        QTRY_VERIFY(printing.done);
        QCOMPARE(printing.outcome, PrintOutcome::cancelled);
    }
};

ORLAVI_TEST_MAIN(TestHostPrinting)
#include "test_host_printing.moc"
