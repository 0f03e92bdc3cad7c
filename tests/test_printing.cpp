// "Print" and "Save as PDF" on the pages: the invoice, a marked assignment and
// the marked answers of a test. Each button (and Ctrl+P) hands the page's
// record to the printer or writes it as a PDF into Downloads named for what it
// holds, told with "Open" and "Show in folder"; failures are told; work not
// marked yet is not offered.

#include "family/invoice_page.h"
#include "learning/assignments.h"
#include "learning/exam_review.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/pdf_reading.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/downloads.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/tab_order.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The ids here must match the 7 and 12 that _openInvoice gives to InvoicePage, otherwise the page
// asks for an address with no answer set.
const char* printingInvoicePath = "/api/v1/children/7/invoices/12";

// The figures agree with each other: 400.00 charged less 150.00 paid leaves 250.00. The raw values
// differ from what the document prints, so the tests see the conversion: "bank_transfer" comes out
// as "bank transfer" and "2025-03-03" as "3 Mar 2025".
const char* printingInvoiceJson =
    R"({"number": "INV-2027-0142", "school": "North High", "term": "Spring 2025",
    "issued_on": "2025-03-01", "due_on": "2025-03-31", "status": "partial", "status_label": "Part paid",
    "lines": [{"label": "Tuition", "amount": {"text": "£400.00"}}],
    "total": {"text": "£400.00"}, "paid": {"text": "£150.00"}, "balance": {"text": "£250.00"},
    "payments": [{"receipt_no": "R-1", "paid_on": "2025-03-03", "method": "bank_transfer",
                  "reversed": false, "amount": {"text": "£150.00"}}]})";

// Child 7 stands second, so a lookup that took the first entry would print Tolu Obi. The name
// holds tags and an ampersand to show that it is printed as plain text: if it were read as markup,
// the tags would vanish from the PDF.
const char* printingChildrenJson =
    R"([{"id": 3, "name": "Tolu Obi"}, {"id": 7, "name": "<b>Ada</b> & Obi"}])";

const char* printingAssignmentPath = "/api/v1/schools/north-high/assignments/5";

// Takes the submission as JSON text and puts it into an otherwise fixed assignment. Passing "null"
// gives a key that is present with a null value, which is how work that was not handed in is told.
QByteArray _assignment(const char* submission) {
    Json data =
        Json::parse(R"({"id": 5, "title": "Essay", "class": "Year 9 English", "due_at": "2025-03-10T17:00:00",
        "max_score": 20, "instructions": "Write.", "files": [], "open": false})");
    data["submission"] = Json::parse(submission);
    return dataAnswer(data);
}

// The answer [2] refers to the option with id 2, so "Two" is printed as the child's answer and
// "Four" is printed plain. The score fits the percentage: 18 of 20 is 90.
const char* printingReviewJson = R"({"score": 18, "max_score": 20, "percent": 90, "questions": [
    {"prompt": "Pick the prime", "marks": 2, "marks_awarded": 2, "correct": true, "your_answer": [2],
     "options": [{"id": 2, "label": "Two", "correct": true}, {"id": 4, "label": "Four"}],
     "feedback": "Good."}]})";

} // namespace

// QObject has to be the first base, because moc requires it in multiple inheritance. The open
// helpers give null when a page does not load, and each test checks that before it touches a
// button.
class TestPrinting : public QObject, PageFixture {
    Q_OBJECT

    QString _downloads() const { return platform_->folders().downloads(); }
    // Sorted by name so that lists can be compared whole. Hidden files are left out by this
    // filter; nothingMadeIsNotSaved lists the folder itself to include them.
    QStringList _saved() const { return QDir(_downloads()).entryList(QDir::Files, QDir::Name); }
    // A file that cannot be opened reads as empty, so the failure shows up in the caller's
    // comparison of the text.
    QByteArray _read(const QString& name) const {
        QFile file(QDir(_downloads()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Gives null for a button that is hidden as well as for one that does not exist. A widget is
    // visible only if its parents are too, so the buttons of a covered page count as not offered.
    QPushButton* _button(const QString& name) const {
        auto* button = window_->findChild<QPushButton*>(name);
        return button && button->isVisible() ? button : nullptr;
    }

    // Both answers are set before the page is made, so that no request can go out ahead of them.
    // The list of children supplies the name for the document.
    QWidget* _openInvoice() {
        server_->on("GET", printingInvoicePath, 200, dataAnswer(printingInvoiceJson));
        server_->on("GET", "/api/v1/children", 200, dataAnswer(printingChildrenJson));
        auto* page = new InvoicePage(session_, 7, 12);
        stack_->push(page, u"Invoice"_s);
        return waitLoaded(page) ? page : nullptr;
    }

    QWidget* _openAssignment(const char* submission) {
        server_->on("GET", printingAssignmentPath, 200, _assignment(submission));
        auto* page = new AssignmentPage(session_, u"north-high"_s, 5);
        stack_->push(page, AssignmentPage::title());
        return waitLoaded(page) ? page : nullptr;
    }

    // The review's JSON has neither the test's title nor its class. setTest supplies both, and
    // they appear in the job name, the file name and the "Class" line.
    QWidget* _openReview() {
        server_->on("GET", "/api/v1/schools/north-high/exams/5/attempts/44/review", 200,
                    dataAnswer(printingReviewJson));
        auto* page = new Exams::ReviewPage(session_, u"north-high"_s, 5, 44);
        page->setTest(u"Algebra quiz"_s, u"Year 9 Maths"_s);
        stack_->push(page, u"Marked answers"_s);
        return waitLoaded(page) ? page : nullptr;
    }

    // Waits for `name` in Downloads with its notice, and gives its text.
    QString _savedText(const QString& name) {
        // The wait macros leave the enclosing function with a bare return when they fail, which
        // does not compile in a method that returns a QString. Each one therefore sits in its own
        // lambda. After a failure the method still runs on, but the test is already marked as
        // failed.
        const QString path = QDir(_downloads()).filePath(name);
        [&] { QTRY_COMPARE(_saved(), QStringList{name}); }();
        // The saved file is expected to be opened without a click on "Open", and to be the only
        // one opened.
        [&] { QTRY_COMPARE(platform_->opener().opened, QList<QUrl>{QUrl::fromLocalFile(path)}); }();
        // The bracketed texts returned here and below contain none of the expected words, so the
        // caller's comparison fails and the reason can be read in its output.
        if (noticeTexts(window_) != QStringList{u"Saved to "_s + QDir::toNativeSeparators(path)})
            return u"<no notice>"_s;
        if (!window_->findChild<QPushButton*>(u"toast-open"_s) ||
            !window_->findChild<QPushButton*>(u"toast-show-in-folder"_s))
            return u"<no Open or Show in folder>"_s;
        return PdfReading::text(_read(name));
    }

private slots:
    // Qt Test runs this before every test function and every data row, and cleanup after each, so
    // saved files, print jobs and notices start afresh.
    void init() {
        setUp({.window = {1280, 820}});
        signIn(Json::parse(R"({"id": 3, "name": "Ada Obi", "institutions": [
            {"slug": "north-high", "name": "North High", "type": "school", "status": "approved",
             "permissions": ["inst.learning"]}]})"));
    }
    void cleanup() { tearDown(); }

    void invoiceSavedAsPdf() {
        QVERIFY(_openInvoice());
        QPushButton* save = _button(u"invoice-save-pdf"_s);
        QVERIFY(save);
        QCOMPARE(save->text(), u"Save as PDF"_s);
        QVERIFY(TabOrder::chain(window_).contains(save));
        QTest::mouseClick(save, Qt::LeftButton);
        const QString text = _savedText(u"Invoice INV-2027-0142.pdf"_s);
        // missingInOrder gives an empty string when all the pieces are found in the order listed,
        // so this checks the layout's sequence as well as its content.
        QCOMPARE(PdfReading::missingInOrder(text, {u"North High"_s, u"Invoice INV-2027-0142"_s,
                                                   u"Child <b>Ada</b> & Obi"_s, u"Tuition £400.00"_s,
                                                   u"Still to pay £250.00"_s,
                                                   u"R-1 3 Mar 2025 bank transfer £150.00"_s}),
                 QString());
        // Opening the page and saving once ask for the children a single time between them.
        QCOMPARE(server_->requestsTo(u"/api/v1/children"_s).size(), 1);
        QCOMPARE(PdfReading::pages(_read(u"Invoice INV-2027-0142.pdf"_s)), 1);
    }

    void invoicePrinted() {
        QVERIFY(_openInvoice());
        QPushButton* print = _button(u"invoice-print"_s);
        QVERIFY(print);
        QCOMPARE(print->text(), u"Print"_s);
        QTest::mouseClick(print, Qt::LeftButton);
        QTRY_COMPARE(platform_->printer().printed.size(), 1);
        QCOMPARE(platform_->printer().jobs, QStringList{u"Invoice INV-2027-0142"_s});
        // The printer is handed a widget from the main window as parent, not one from a window of
        // its own.
        QVERIFY(platform_->printer().parents.first()->window() == window_);
        QCOMPARE(PdfReading::missingInOrder(
                     PdfReading::text(platform_->printer().printed.first()),
                     {u"Invoice INV-2027-0142"_s, u"Child <b>Ada</b> & Obi"_s, u"Page 1 of 1"_s}),
                 QString());
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"Sent to the printer."_s});
        QVERIFY(_saved().isEmpty());
    }

    // Ctrl+P prints the page on top, from wherever the focus is; not while a
    // dialog is open, and not for a page covered by another.
    void printKeys() {
        QWidget* page = _openInvoice();
        QVERIFY(page);
        // Key presses go through the focus and shortcut handling of the active window, so the
        // window must be active before any are sent.
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        stack_->setFocus();
        // Falls back to the window when no widget has the focus, since keyClick needs a widget to
        // send to.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_, Qt::Key_P,
                        Qt::ControlModifier);
        QTRY_COMPARE(platform_->printer().jobs.size(), 1);
        // Waiting for the notice makes sure that the first print has ended before the dialog
        // opens.
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"Sent to the printer."_s});
        clearNotices(window_);

        ConfirmText question{.title = u"Sure?"_s, .body = u"Really."_s, .action = u"Yes"_s};
        auto asking = confirm(page, question);
        QTRY_VERIFY(Dialog::current(window_));
        // Sent to the page under the dialog too, as if the focus had stayed there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
        // A job that must not come cannot be waited for. The fixed pause gives a wrong one time to
        // arrive; without it the count would still be 1 and the check would prove little.
        QTest::qWait(50);
        QCOMPARE(platform_->printer().jobs.size(), 1);
        // The dialog must be gone before the next part, or it could be what stops Ctrl+P there
        // instead of the covering page.
        Dialog::current(window_)->reject();
        QTRY_VERIFY(!Dialog::current(window_));

        auto* over = new QLabel(u"Another page"_s);
        stack_->push(over, u"Another"_s);
        QTRY_VERIFY(over->isVisible());
        QVERIFY(!_button(u"invoice-print"_s));
        QTest::keyClick(window_, Qt::Key_P, Qt::ControlModifier);
        QTest::qWait(50);
        QCOMPARE(platform_->printer().jobs.size(), 1);
    }

    void printingTellsHowItEnded_data() {
        // The outcome travels as an int and is turned back into a PrintOutcome in the test. The
        // cancelled row expects an empty list: whoever cancels is told nothing.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("printed") << int(PrintOutcome::printed) << QStringList{u"Sent to the printer."_s};
        QTest::newRow("cancelled") << int(PrintOutcome::cancelled) << QStringList{};
        QTest::newRow("failed") << int(PrintOutcome::failed)
                                << QStringList{u"Could not print. Check the printer and try again."_s};
    }

    void printingTellsHowItEnded() {
        QFETCH(int, answer);
        QFETCH(QStringList, notices);
        QVERIFY(_openReview());
        // Set before the click, because the printer gives this answer when the job reaches it. The
        // job is recorded for all three outcomes, cancelled included.
        platform_->printer().answer = PrintOutcome(answer);
        QTest::mouseClick(_button(u"exam-review-print"_s), Qt::LeftButton);
        QTRY_COMPARE(platform_->printer().jobs, QStringList{u"Marked answers - Algebra quiz"_s});
        // The cancelled row expects no notices, which is true at once, so the pause lets an
        // unwanted one appear.
        QTest::qWait(50);
        QCOMPARE(noticeTexts(window_), notices);
    }

    // The child's name could not be fetched: the service's message, and
    // nothing printed or saved.
    void childUnreachable() {
        QVERIFY(_openInvoice());
        // Replaces the good answer only after the page has loaded. It still takes effect because
        // the name is fetched when printing or saving starts, not when the page opens.
        server_->on("GET", "/api/v1/children", 500, errorAnswer("server_error", "The service is resting."));
        QTest::mouseClick(_button(u"invoice-print"_s), Qt::LeftButton);
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"The service is resting."_s});
        QTest::mouseClick(_button(u"invoice-save-pdf"_s), Qt::LeftButton);
        // The second failure adds its own notice beside the first, so two are counted.
        QTRY_COMPARE(noticeTexts(window_).size(), 2);
        QVERIFY(platform_->printer().jobs.isEmpty());
        QVERIFY(_saved().isEmpty());
    }

    void noPrinterOnThisComputer() {
        QVERIFY(_openReview());
        // Taken away after the page is open, so the button is still there to click and the click
        // has to tell why nothing is printed.
        Platform::setPrinter(nullptr);
        QTest::mouseClick(_button(u"exam-review-print"_s), Qt::LeftButton);
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"Printing is not available on this computer."_s});
    }

    // Only marked work is offered; the calendar's button stays first.
    void markedWorkOnly_data() {
        QTest::addColumn<QByteArray>("submission");
        QTest::addColumn<bool>("offered");
        QTest::newRow("nothing handed in") << QByteArray("null") << false;
        QTest::newRow("handed in, not marked")
            << QByteArray(R"({"submitted_at": "2025-03-03T10:00:00", "marked": false, "files": []})")
            << false;
        // There is no score here, yet the buttons are offered: the "marked" flag decides, not the
        // presence of a mark.
        QTest::newRow("marked, mark not released")
            << QByteArray(R"({"submitted_at": "2025-03-03T10:00:00", "marked": true, "files": []})") << true;
        QTest::newRow("marked")
            << QByteArray(
                   R"({"submitted_at": "2025-03-03T10:00:00", "marked": true, "score": "18", "files": []})")
            << true;
    }

    void markedWorkOnly() {
        QFETCH(QByteArray, submission);
        QFETCH(bool, offered);
        QWidget* page = _openAssignment(submission.constData());
        QVERIFY(page);
        QCOMPARE(bool(_button(u"assignment-print"_s)), offered);
        QCOMPARE(bool(_button(u"assignment-save-pdf"_s)), offered);
        auto* calendar = window_->findChild<QPushButton*>(u"assignment-add-to-calendar"_s);
        QVERIFY(calendar && calendar->isVisible());
        // Positions are compared in window coordinates, as the buttons may have different parents.
        // This is done only when offered, because _button gives null otherwise.
        if (offered)
            QVERIFY(calendar->mapTo(window_, QPoint()).x() <
                    _button(u"assignment-print"_s)->mapTo(window_, QPoint()).x());
    }

    void markedWorkSaved() {
        QVERIFY(_openAssignment(R"({"submitted_at": "2025-03-03T10:00:00", "marked": true, "score": "18",
            "feedback": "Strong <b>ending</b>.", "body": "Once upon a time.", "files": []})"));
        QTest::mouseClick(_button(u"assignment-save-pdf"_s), Qt::LeftButton);
        const QString text = _savedText(u"Marked work - Essay.pdf"_s);
        QCOMPARE(PdfReading::missingInOrder(text,
                                            {u"North High"_s, u"Essay"_s, u"Class Year 9 English"_s,
                                             u"Handed in Mon 3 Mar 2025, 10:00 am"_s, u"Out of 20"_s,
                                             u"Mark: 18"_s, u"Teacher feedback"_s, u"Strong <b>ending</b>."_s,
                                             u"Your work"_s, u"Once upon a time."_s}),
                 QString());
    }

    void reviewSaved() {
        QVERIFY(_openReview());
        QTest::mouseClick(_button(u"exam-review-save-pdf"_s), Qt::LeftButton);
        const QString text = _savedText(u"Marked answers - Algebra quiz.pdf"_s);
        QCOMPARE(PdfReading::missingInOrder(text, {u"North High"_s, u"Algebra quiz"_s,
                                                   u"Class Year 9 Maths"_s, u"Score 18 out of 20 (90%)"_s,
                                                   u"Question 1 · 2 / 2 · Right"_s, u"Pick the prime"_s,
                                                   u"Two (your answer)"_s, u"Four"_s, u"Teacher: Good."_s}),
                 QString());
    }

    // A document that could not be made leaves no file, not even an empty one.
    void nothingMadeIsNotSaved() {
        std::function<QByteArray()> nothing = [] { return QByteArray(); };
        // Calls saveFile directly with a maker that returns no bytes, which stands for a document
        // that could not be made.
        TestWait::done(saveFile(window_, u"Invoice INV-1.pdf"_s, std::move(nothing)));
        QCOMPARE(noticeTexts(window_), QStringList{u"Could not save the file to your Downloads folder."_s});
        // Hidden files are listed too, so that a leftover temporary file would be noticed.
        QVERIFY(QDir(_downloads()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(platform_->opener().opened.isEmpty());
    }

    // The title bar's widgets keep the order in which their slots were first
    // set, also when one is replaced or taken away and set again.
    void titleBarSlotsKeepTheirPlace() {
        auto* page = new QLabel(u"A page"_s);
        stack_->push(page, u"Page"_s);
        // Reads the visible buttons of the whole stack from left to right. findChildren returns
        // them in the order of the object tree, which need not be that of the screen, hence the
        // sort by x.
        const auto order = [this] {
            QList<QPushButton*> shown;
            for (auto* button : stack_->findChildren<QPushButton*>())
                if (button->isVisible())
                    shown.append(button);
            std::sort(shown.begin(), shown.end(), [this](QPushButton* a, QPushButton* b) {
                return a->mapTo(stack_, QPoint()).x() < b->mapTo(stack_, QPoint()).x();
            });
            QStringList names;
            for (auto* button : shown)
                names << button->text();
            return names;
        };
        // The last argument names the slot. Setting the same name again replaces the widget, and
        // null empties the slot while its place is kept: "calendar back" returns to the left of
        // "print", not after it.
        stack_->setTrailing(page, new QPushButton(u"calendar"_s), u"calendar"_s);
        stack_->setTrailing(page, new QPushButton(u"print"_s), u"print"_s);
        QTRY_COMPARE(order(), (QStringList{u"calendar"_s, u"print"_s}));
        stack_->setTrailing(page, new QPushButton(u"calendar again"_s), u"calendar"_s);
        QTRY_COMPARE(order(), (QStringList{u"calendar again"_s, u"print"_s}));
        stack_->setTrailing(page, nullptr, u"calendar"_s);
        QTRY_COMPARE(order(), QStringList{u"print"_s});
        stack_->setTrailing(page, new QPushButton(u"calendar back"_s), u"calendar"_s);
        QTRY_COMPARE(order(), (QStringList{u"calendar back"_s, u"print"_s}));
        QCOMPARE(qobject_cast<QPushButton*>(stack_->trailing(page, u"print"_s))->text(), u"print"_s);
        // Asking without a slot name finds nothing, since only named slots were filled.
        QCOMPARE(stack_->trailing(page), nullptr);
    }

    // Saving twice keeps both files; a reload leaves one pair of buttons in
    // its place.
    void againAndAfterReload() {
        QWidget* page =
            _openAssignment(R"({"submitted_at": "2025-03-03T10:00:00", "marked": true, "files": []})");
        QVERIFY(page);
        QTest::mouseClick(_button(u"assignment-save-pdf"_s), Qt::LeftButton);
        // The first file must be there before the second click, so that the second save meets a
        // name already taken.
        QTRY_COMPARE(_saved(), QStringList{u"Marked work - Essay.pdf"_s});
        QTest::mouseClick(_button(u"assignment-save-pdf"_s), Qt::LeftButton);
        // The numbered copy sorts first because a space comes before a full stop.
        QTRY_COMPARE(_saved(), (QStringList{u"Marked work - Essay (1).pdf"_s, u"Marked work - Essay.pdf"_s}));

        page->findChild<Loader*>()->reload();
        QVERIFY(waitLoaded(page));
        // findChildren counts hidden buttons as well, so a pair left over from before the reload
        // would make this 2.
        QTRY_COMPARE(window_->findChildren<QPushButton*>(u"assignment-print"_s).size(), 1);
        QCOMPARE(window_->findChildren<QPushButton*>(u"assignment-add-to-calendar"_s).size(), 1);
        QVERIFY(
            window_->findChild<QPushButton*>(u"assignment-add-to-calendar"_s)->mapTo(window_, QPoint()).x() <
            _button(u"assignment-print"_s)->mapTo(window_, QPoint()).x());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class, or the program does not link.
ORLAVI_TEST_MAIN(TestPrinting)
#include "test_printing.moc"
