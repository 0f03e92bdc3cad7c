// One invoice of a child: what the parent reads for each shape of the service's
// answer. Money is shown only as the service's text.

#include "family/invoice_page.h"

#include "api/api.h"
#include "platform/config.h"
#include "session/session.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/page_title.h"
#include "ui/pill.h"
#include "ui/section.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Each test gives the test server an answer for this path, opens an InvoicePage on it, and
// compares the texts, tones and fonts the page then shows. The answer comes from _invoice, which
// starts from one full invoice and swaps the keys a test cares about; _open registers it, pushes
// the page and waits for the load to end. The 7 and 12 here must stay the same as the ids _open
// gives the page, or the request would miss the registered answer.
const char* invoicePath = "/api/v1/children/7/invoices/12";

// An invoice with two lines, one payment and one reversed payment; `more` adds or
// replaces keys.
QByteArray _invoice(const char* more = "{}") {
    // The sums agree only with the reversed payment left out: 400 + 50 is 450, and less the 150
    // paid that leaves 300. Amounts come as text alone, without a number to calculate with.
    Json data = Json::parse(R"({"number": "INV-12", "school": "North High", "term": "Spring 2025",
        "issued_on": "2025-03-01", "due_on": "2025-03-31", "status": "partial", "status_label": "Part paid",
        "lines": [{"label": "Tuition", "amount": {"text": "£400.00"}},
                  {"label": "School trip", "amount": {"text": "£50.00"}}],
        "total": {"text": "£450.00"}, "paid": {"text": "£150.00"}, "balance": {"text": "£300.00"},
        "payments": [
          {"receipt_no": "R-1", "paid_on": "2025-03-03", "method": "bank_transfer", "reversed": false,
           "amount": {"text": "£150.00"}},
          {"receipt_no": "R-2", "paid_on": "2025-03-04", "method": "card", "reversed": true,
           "amount": {"text": "£50.00"}}]})");
    // Replaces whole top-level keys and does not merge inside them: a new "payments" list drops
    // both payments above. A key given as null stays in the answer as null, which is how the tests
    // send empty values.
    data.update(Json::parse(more));
    return QByteArray::fromStdString(Json{{"data", data}}.dump());
}

} // namespace

class TestInvoice : public QObject, PageFixture {
    Q_OBJECT

private:
    // Registers the answer before the page exists, since the page may ask as soon as it is made or
    // shown. Gives nullptr if the load has not ended within 5 seconds; QVERIFY cannot be used in a
    // function that returns a value, so each caller checks the page itself.
    InvoicePage* _open(const QByteArray& answer) {
        server_->on("GET", invoicePath, 200, answer);
        auto* page = new InvoicePage(session_, 7, 12);
        stack_->push(page, u"Invoice"_s);
        auto* loader = page->findChild<Loader*>();
        // Waits for any state other than loading, so a failed load also gives the page back. The
        // retry test depends on that.
        if (!QTest::qWaitFor([loader] { return loader->state() != Loader::State::loading; }, 5000))
            return nullptr;
        return page;
    }
    // One list of visible texts for each row, in the order title, amount, subtitle. A label that
    // is not shown adds nothing, so a row without an amount has a shorter list, not an empty
    // entry. The section must exist on the page.
    static QList<QStringList> _rows(QWidget* page, const QString& section) {
        QList<QStringList> rows;
        for (QWidget* row : page->findChild<Section*>(section)->rows())
            rows.append(visibleTexts(row));
        return rows;
    }
    static QString _subtitle(QWidget* page) {
        auto* label = page->findChild<PageTitle*>()->subtitleLabel();
        // isVisibleTo asks whether the label would show if the page did, so the result does not
        // depend on the window being on screen. A hidden subtitle reads the same as an empty one.
        return label->isVisibleTo(page) ? label->text() : QString();
    }

private slots:
    // Qt Test calls init and cleanup around each test function and around each row of a data
    // table, so an answer registered for one case is not carried into the next.
    void init() { setUp({.root = u"Child"_s}); }
    void cleanup() { tearDown(); }

    void wholeInvoice() {
        InvoicePage* page = _open(_invoice());
        QVERIFY(page);
        QCOMPARE(server_->requestsTo(QString::fromLatin1(invoicePath)).size(), 1);
        QCOMPARE(page->findChild<PageTitle*>()->titleLabel()->text(), u"Invoice INV-12"_s);
        QCOMPARE(_subtitle(page), u"North High · Spring 2025 · Issued 1 Mar 2025 · Due 31 Mar 2025"_s);
        auto* status = page->findChild<Pill*>(u"invoice-status"_s);
        QCOMPARE(status->text(), u"Part paid"_s);
        QCOMPARE(status->tone(), Tone::info);
        QCOMPARE(page->findChild<Section*>(u"invoice-lines"_s)->titleLabel()->text(), u"What it is for"_s);
        // The totals are rows of the same section, after the lines: two lines give five rows. The
        // extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(_rows(page, u"invoice-lines"_s), (QList<QStringList>{{u"Tuition"_s, u"£400.00"_s},
                                                                      {u"School trip"_s, u"£50.00"_s},
                                                                      {u"Total"_s, u"£450.00"_s},
                                                                      {u"Paid"_s, u"£150.00"_s},
                                                                      {u"Still to pay"_s, u"£300.00"_s}}));
        QCOMPARE(page->findChild<Section*>(u"payments"_s)->titleLabel()->text(), u"Payments received"_s);
        // The reversed payment keeps its row and its amount; nothing is subtracted.
        QCOMPARE(_rows(page, u"payments"_s),
                 (QList<QStringList>{
                     {u"Receipt R-1"_s, u"£150.00"_s, u"3 Mar 2025 · bank transfer"_s},
                     {u"Receipt R-2"_s, u"£50.00"_s, u"4 Mar 2025 · card · Reversed by the school"_s}}));
        QCOMPARE(visibleTexts(page).constLast(),
                 u"Payments are recorded by the school. Ask the school office about how to pay."_s);
    }

    // The invoice's and the receipts' numbers are quoted to the school: they
    // can be selected with the mouse and copied, and stay out of the Tab order.
    void numbersCanBeCopied() {
        InvoicePage* page = _open(_invoice());
        QVERIFY(page);
        QLabel* number = page->findChild<PageTitle*>()->titleLabel();
        QCOMPARE(selectAndCopy(number), u"Invoice INV-12"_s);
        // Tests the Tab bit alone, so a label that takes focus by click still passes: ClickFocus
        // is 2, and 2 & 1 is 0, while StrongFocus is 11, and 11 & 1 is 1.
        QCOMPARE(number->focusPolicy() & Qt::TabFocus, 0);
        QStringList receipts;
        for (QWidget* row : page->findChild<Section*>(u"payments"_s)->rows())
            receipts << selectAndCopy(row->findChild<QLabel*>(u"row-title"_s));
        QCOMPARE(receipts, (QStringList{u"Receipt R-1"_s, u"Receipt R-2"_s}));
    }

    void emphasis() {
        InvoicePage* page = _open(_invoice());
        QVERIFY(page);
        // The amount labels share one object name, so the row has to be found first and the label
        // looked up inside it.
        auto amount = [page](const char* row) {
            return page->findChild<QWidget*>(QString::fromLatin1(row))->findChild<QLabel*>(u"amount"_s);
        };
        QVERIFY(amount("invoice-total")->font().bold());
        QVERIFY(!amount("invoice-paid")->font().bold());
        QVERIFY(amount("invoice-balance")->font().bold());
        // Reads the colour through the label's own foreground role, the one its text is painted
        // with, so the check holds whichever role the page has set.
        QCOMPARE(amount("invoice-balance")->palette().color(amount("invoice-balance")->foregroundRole()),
                 Tone::warn.fg);

        // findChild compares the whole object name, so "payment-row" does not match
        // "payment-row-reversed" and each lookup gets its own row.
        auto* kept = page->findChild<QWidget*>(u"payment-row"_s)->findChild<QLabel*>(u"row-title"_s);
        auto* reversed =
            page->findChild<QWidget*>(u"payment-row-reversed"_s)->findChild<QLabel*>(u"row-title"_s);
        QVERIFY(!kept->font().strikeOut());
        QVERIFY(reversed->font().strikeOut());
    }

    void subtitleAndStatus_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Tone>("tone");
        // An empty term disappears together with its separator, leaving three parts of the usual
        // four.
        QTest::newRow("no term: three parts")
            << _invoice(R"({"term": "", "status": "paid", "status_label": "Paid"})")
            << u"North High · Issued 1 Mar 2025 · Due 31 Mar 2025"_s << u"Paid"_s << Tone::good;
        QTest::newRow("overdue") << _invoice(R"({"status": "overdue", "status_label": "Overdue"})")
                                 << u"North High · Spring 2025 · Issued 1 Mar 2025 · Due 31 Mar 2025"_s
                                 << u"Overdue"_s << Tone::bad;
        // Paid, partial and overdue have tones of their own; a status outside these falls back to
        // warn.
        QTest::newRow("another word: warn")
            << _invoice(R"({"status": "unpaid", "status_label": "Unpaid"})")
            << u"North High · Spring 2025 · Issued 1 Mar 2025 · Due 31 Mar 2025"_s << u"Unpaid"_s
            << Tone::warn;
        // An empty school is dropped, but a missing date keeps its word: "Issued " followed by " ·
        // " gives the two spaces in the expected text. A null status takes the same fallback tone
        // as an unknown word.
        QTest::newRow("no status, no label: warn and empty")
            << _invoice(R"({"status": null, "status_label": null, "school": "", "issued_on": null})")
            << u"Spring 2025 · Issued  · Due 31 Mar 2025"_s << QString() << Tone::warn;
    }
    void subtitleAndStatus() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, subtitle);
        QFETCH(QString, label);
        QFETCH(Tone, tone);
        InvoicePage* page = _open(answer);
        QVERIFY(page);
        QCOMPARE(_subtitle(page), subtitle);
        auto* status = page->findChild<Pill*>(u"invoice-status"_s);
        QCOMPARE(status->text(), label);
        QCOMPARE(status->tone(), tone);
    }

    void paymentSubtitles_data() {
        QTest::addColumn<QByteArray>("payment");
        QTest::addColumn<QStringList>("texts");
        // Every underscore becomes a space, not just the first. The payment has no "reversed" key
        // at all, and that counts as not reversed.
        QTest::newRow("several words")
            << QByteArray(R"({"receipt_no": "R-9", "paid_on": "2025-02-10",
                 "method": "mobile_money_transfer", "amount": {"text": "KSh 1,000"}})")
            << QStringList{u"Receipt R-9"_s, u"KSh 1,000"_s, u"10 Feb 2025 · mobile money transfer"_s};
        // Unlike an empty term in the page's subtitle, an empty method leaves its separator
        // behind.
        QTest::newRow("empty method: the date and the separator")
            << QByteArray(R"({"receipt_no": "R-9", "paid_on": "2025-02-10", "method": "",
                 "amount": {"text": "£1"}})")
            << QStringList{u"Receipt R-9"_s, u"£1"_s, u"10 Feb 2025 · "_s};
        QTest::newRow("amount not a map: no amount")
            << QByteArray(R"({"receipt_no": "R-9", "paid_on": "2025-02-10", "method": "cash", "amount": 5})")
            << QStringList{u"Receipt R-9"_s, u"10 Feb 2025 · cash"_s};
        // Only a real true marks a payment as reversed; the text "yes" adds no "Reversed by the
        // school".
        QTest::newRow("reversed given as text does not count")
            << QByteArray(
                   R"({"receipt_no": "R-9", "paid_on": "2025-02-10", "method": "cash", "reversed": "yes",
                 "amount": {"text": "£1"}})")
            << QStringList{u"Receipt R-9"_s, u"£1"_s, u"10 Feb 2025 · cash"_s};
    }
    void paymentSubtitles() {
        QFETCH(QByteArray, payment);
        QFETCH(QStringList, texts);
        // The joined bytes are a temporary that lives until the end of this statement; _invoice
        // parses them before it returns, so the pointer is not used later. The list of one
        // replaces both standard payments, so exactly one row is expected.
        InvoicePage* page = _open(_invoice(("{\"payments\": [" + payment + "]}").constData()));
        QVERIFY(page);
        QCOMPARE(_rows(page, u"payments"_s), QList<QStringList>{texts});
    }

    void noLinesNoPayments() {
        // An empty list and a null both count as nothing to list. The three totals have keys of
        // their own and stay, and the payments section remains to carry its message.
        InvoicePage* page = _open(_invoice(R"({"lines": [], "payments": null})"));
        QVERIFY(page);
        QCOMPARE(_rows(page, u"invoice-lines"_s), (QList<QStringList>{{u"Total"_s, u"£450.00"_s},
                                                                      {u"Paid"_s, u"£150.00"_s},
                                                                      {u"Still to pay"_s, u"£300.00"_s}}));
        QVERIFY(showsText(page->findChild<Section*>(u"payments"_s), u"No payments recorded yet."_s));
    }

    // An answer whose data is a list still loads as an invoice with every value missing, not as a
    // failure. Fixed words such as "Issued" and "Due" remain, school and term drop out, and the
    // totals keep their names without amounts.
    void notAMap() {
        InvoicePage* page = _open(QByteArray(R"({"data": ["INV-12"]})"));
        QVERIFY(page);
        QCOMPARE(page->findChild<PageTitle*>()->titleLabel()->text(), u"Invoice "_s);
        QCOMPARE(_subtitle(page), u"Issued  · Due "_s);
        QCOMPARE(_rows(page, u"invoice-lines"_s),
                 (QList<QStringList>{{u"Total"_s}, {u"Paid"_s}, {u"Still to pay"_s}}));
    }

    void failureAndRetry() {
        // This answer serves the first request only. The good one that _open registers afterwards
        // under the same path is left for the retry.
        server_->once("GET", invoicePath, 404,
                      R"({"error": {"code": "not_found", "message": "That invoice is not there."}})");
        InvoicePage* page = _open(_invoice());
        QVERIFY(page);
        QVERIFY2(showsText(page, u"That invoice is not there."_s), qPrintable(visibleText(page)));
        // The click only starts a new load, so the invoice's title is waited for instead of being
        // checked at once.
        page->findChild<QPushButton*>(u"retry"_s)->click();
        QTRY_VERIFY(showsText(page, u"Invoice INV-12"_s));
    }
};

ORLAVI_TEST_MAIN(TestInvoice)
#include "test_invoice.moc"
