/*
 * Loads one invoice and shows it as summary lines, payments and a note. openInvoicePage puts the
 * page on the stack, the constructor's loader fetches the invoice by child and invoice id, and
 * each successful load both offers printing and builds a new body. The amounts are shown as the
 * texts that came with the invoice; nothing is added up here.
 */
#include "family/invoice_page.h"

#include "ui/page_stack.h"
#include "ui/printed_records.h"
#include "ui/printing.h"

#include "platform/app_link.h"

#include "family/family_parts.h"
#include "records/family.h"
#include "session/session.h"
#include "ui/text_role.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace FamilyParts;

namespace {

// One line of the invoice's summary: the label at the left, the amount at the right.
QWidget* _amountRow(const QString& label, const QString& amount, bool strong, const QColor& amountColor,
                    const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(name);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(RowMetrics::paddingX, strong ? 14 : 9, RowMetrics::paddingX, strong ? 14 : 9);
    layout->setSpacing(RowMetrics::trailingGap);
    const QFont font = Brand::body(strong ? 15 : 14, strong ? QFont::Bold : QFont::Normal);
    auto* left = textLabel(label, font, Brand::text, true);
    // The label takes all spare width and the amount only what it needs, which lines the amounts
    // up at the right edge.
    layout->addWidget(left, 1);
    auto* right = textLabel(amount, font, amountColor, false);
    right->setObjectName(u"amount"_s);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(right, 0);
    return row;
}

QWidget* _paymentRow(const Payment& payment) {
    // A reversed payment stays in the list, set apart by a muted undo icon, a struck-out receipt
    // number, an extra note in the subtitle and its own object name.
    const bool reversed = payment.reversed;
    QLabel* icon = reversed ? Brand::iconLabel(u"undo"_s, Brand::muted, RowMetrics::iconSize)
                            : Brand::iconLabel(u"check_circle"_s, Tone::good.fg, RowMetrics::iconSize);
    QLabel* title = RowWidget::titleLabel(u"Receipt "_s + payment.receiptNo);
    makeSelectable(title); // the number is quoted to the school
    if (reversed) {
        // font() gives read-only access, so the change is made on a copy and set back.
        QFont struck = title->font();
        struck.setStrikeOut(true);
        title->setFont(struck);
    }
    // replace() changes the string in place, hence the copy of the method from the const payment.
    // A method "bank_transfer" would read "bank transfer".
    const QString subtitle = dayText(payment.paidOn) + u" · "_s +
                             QString(payment.method).replace(u'_', u' ') +
                             (reversed ? u" · Reversed by the school"_s : QString());
    auto* amount = textLabel(payment.amount.text, Brand::body(15, QFont::DemiBold), Brand::text, false);
    amount->setObjectName(u"amount"_s);
    auto* row = widgetRow(icon, title, subtitle, amount);
    row->setObjectName(reversed ? u"payment-row-reversed"_s : u"payment-row"_s);
    return row;
}

} // namespace

struct InvoicePage::Private {
    Session* session;
    qint64 childId;
    qint64 invoiceId;
};

InvoicePage::InvoicePage(Session* session, qint64 childId, qint64 invoiceId, QWidget* parent)
    : QWidget(parent)
    , d(new Private{session, childId, invoiceId}) {
    setObjectName(u"invoice-page"_s);
    auto* loader = new Loader(
        [session, childId, invoiceId] { return fetchInvoice(&session->api(), childId, invoiceId); },
        [this, session, childId](const Invoice& invoice, Loader::Reload reload) {
            // The callback keeps its own copy of the invoice, since the reference is only good
            // during this call and printing may be asked for much later. It is offered anew after
            // each load, so the document is made from the invoice on screen.
            offerPrinting(this, u"invoice"_s, [session, childId, invoice] {
                return invoiceDocumentFor(&session->api(), childId, invoice);
            });
            return _build(invoice, std::move(reload));
        },
        this);
    loader->setObjectName(u"invoice-loader"_s);
    bareLayout(this)->addWidget(loader);
}

InvoicePage::~InvoicePage() {
    delete d;
}

QWidget* InvoicePage::_build(const Invoice& invoice, Loader::Reload reload) {
    // Only the school and the term can drop out here; the two dates carry a prefix and are
    // therefore never empty for joined().
    const QString subtitle = joined({invoice.school, invoice.term, u"Issued "_s + dayText(invoice.issuedOn),
                                     u"Due "_s + dayText(invoice.dueOn)});
    // The pill shows statusLabel, but its colour is chosen from the separate status word.
    auto* status = new Pill(invoice.statusLabel, invoiceTone(invoice.status));
    status->setObjectName(u"invoice-status"_s);
    auto* title = new PageTitle(u"Invoice "_s + invoice.number, subtitle, status);
    makeSelectable(title->titleLabel());

    QList<QWidget*> summary;
    for (const InvoiceLine& line : invoice.lines)
        summary.append(_amountRow(line.label, line.amount.text, false, Brand::text, u"invoice-line"_s));
    // The order matters to the reader: the single lines come first, then total, paid and balance,
    // with total and balance in the larger bold style.
    summary.append(_amountRow(u"Total"_s, invoice.total.text, true, Brand::text, u"invoice-total"_s));
    summary.append(_amountRow(u"Paid"_s, invoice.paid.text, false, Brand::text, u"invoice-paid"_s));
    summary.append(
        _amountRow(u"Still to pay"_s, invoice.balance.text, true, Tone::warn.fg, u"invoice-balance"_s));
    auto* forSection = new Section(u"What it is for"_s, summary);
    forSection->setObjectName(u"invoice-lines"_s);

    QList<QWidget*> paid;
    for (const Payment& payment : invoice.payments)
        paid.append(_paymentRow(payment));
    auto* paymentSection = new Section(u"Payments received"_s, paid, u"No payments recorded yet."_s);
    paymentSection->setObjectName(u"payments"_s);

    auto* note = textLabel(u"Payments are recorded by the school. Ask the school office about how to pay."_s,
                           TextRole::muted);
    note->setObjectName(u"invoice-note"_s);

    return new PageBody({title, forSection, paymentSection, note}, 720, std::move(reload));
}

// The comparison is exact and case-sensitive, so "Paid" would get the warn tone just like an
// unknown or empty status.
Tone invoiceTone(const QString& status) {
    if (status == u"paid"_s)
        return Tone::good;
    if (status == u"partial"_s)
        return Tone::info;
    if (status == u"overdue"_s)
        return Tone::bad;
    return Tone::warn;
}

QCoro::Task<> openInvoicePage(QWidget* from, Session* session, qint64 childId, qint64 invoiceId) {
    PageStack* stack = PageStack::of(from);
    // Checked before the page is created, so without a page stack the task ends at once and no
    // parentless widget is left behind.
    if (!stack)
        co_return;
    const AppLink link = AppLink::toInvoice(childId, invoiceId);
    // `from` is not used after this point, so it need not outlive the wait for the page to close.
    co_await stack->push(new InvoicePage(session, childId, invoiceId), u"Invoice"_s, link);
}
