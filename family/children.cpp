/*
 * Makes a parent's pages for their children: the list of children, one child with their classes,
 * work and fees, and one invoice with its payments. Each page has a Loader whose fetch coroutine
 * asks the session's API and whose _build turns the answer into widgets. Rows lead from page to
 * page: a child's row opens the child, a fee row the invoice, a missed class its absence, each by
 * the ids captured when the row was built. The open functions push pages on the stack of the
 * widget they are called from. openChildProfile instead asks for a PIN and has the session switch
 * to the child.
 */
#include "family/children.h"

#include "api/api_exception.h"
#include "learning/absence.h"
#include "learning/live.h"
#include "platform/config.h"
#include "session/session.h"
#include "ui/page_stack.h"
#include "ui/text_role.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Empty parts are dropped before joining, so no separator is left hanging: "Year 5", "" and "Blue"
// give "Year 5 · Blue".
QString _joined(const QStringList& parts, const QString& separator = u" · "_s) {
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(separator);
}

// The page's own layout: the Loader fills it edge to edge.
QVBoxLayout* _bare(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// A row of widgets: the subtitle muted and wrapping under the title.
RowWidget* _widgetRow(QWidget* leading, QLabel* title, const QString& subtitle, QWidget* trailing) {
    // An empty subtitle makes no label; the row is given a null pointer in its place.
    return new RowWidget(
        {leading, title, subtitle.isEmpty() ? nullptr : RowWidget::subtitleLabel(subtitle), trailing});
}

// Widgets side by side at the right of a row.
QWidget* _trailing(const QList<QWidget*>& parts) {
    // Adding the parts to the layout makes them children of the box, so whoever owns the box owns
    // them too.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(RowMetrics::trailingGap);
    for (QWidget* part : parts)
        row->addWidget(part, 0, Qt::AlignVCenter);
    return box;
}

// --- the children list ---

QCoro::Task<QList<Record>> _fetchChildren(Session* session) {
    co_return asList(co_await session->api().get(u"/children"_s));
}

// --- one child ---

} // namespace

// A child record with its lists read up front, so that a list of the wrong shape
// fails the load instead of half-building the page.
struct ChildPage::Data {
    // The single fields, such as name and level, are read from this record while the page is
    // built.
    Record child;
    // These stay plain records; _build reads "class" and "school" from each.
    QList<Record> schools;
    QList<MissedClass> missed;
    QList<LiveClass> live;
    QList<WorkItem> work;
    QList<InvoiceRow> fees;
};

namespace {

QCoro::Task<ChildPage::Data> _fetchChild(Session* session, qint64 id) {
    const Record child = asMap(co_await session->api().get(u"/children/%1"_s.arg(id)));
    // The values fill Data by position, so their order has to follow the order of its fields.
    // Reading happens inside the coroutine, and whatever a reader throws therefore ends the fetch
    // before _build is called.
    co_return ChildPage::Data{child,
                              child.list("schools"),
                              readAll<MissedClass>(child.list("missed_classes")),
                              readAll<LiveClass>(child.list("live")),
                              readAll<WorkItem>(child.list("work")),
                              readAll<InvoiceRow>(child.list("fees"))};
}

// The first case that fits decides: a mark, then handed in, then overdue, then still to do. Work
// handed in late and marked "14/20" therefore shows "14/20" and no pill.
QWidget* _workTrailing(const WorkItem& work) {
    if (work.score) {
        auto* label = textLabel(*work.score, Brand::body(15, QFont::Bold), Tone::good.fg, false);
        label->setObjectName(u"score"_s);
        return label;
    }
    if (work.handedIn)
        return new Pill(work.late ? u"Handed in late"_s : u"Handed in"_s, Tone::info);
    // A due time that is missing or cannot be read never makes work overdue; it falls through to
    // "To do". The comparison is strict, so work is still to do at the exact due time.
    const auto due = parseTime(work.dueAt);
    if (due && *due < currentTime())
        return new Pill(u"Not handed in"_s, Tone::bad);
    return new Pill(u"To do"_s, Tone::warn);
}

RowWidget* _workRow(const WorkItem& work) {
    Row row;
    row.icon = u"assignment"_s;
    row.title = work.title;
    // The word "Due" is added only to a time that can be read; otherwise the part is empty and
    // _joined leaves it out.
    const QString due = parseTime(work.dueAt) ? u"Due "_s + when(work.dueAt) : QString();
    row.subtitles = {_joined({work.className, work.school, due})};
    auto* widget = new RowWidget(row, _workTrailing(work));
    widget->setObjectName(u"work-row"_s);
    return widget;
}

// --- one invoice ---

QCoro::Task<Record> _fetchInvoice(Session* session, qint64 child, qint64 id) {
    // The invoice is asked for under its child: child 12 and invoice 340 give
    // "/children/12/invoices/340".
    co_return asMap(co_await session->api().get(u"/children/%1/invoices/%2"_s.arg(child).arg(id)));
}

// One line of the invoice's summary: the label at the left, the amount at the right.
QWidget* _amountRow(const QString& label, const QString& amount, bool strong, const QColor& amountColor,
                    const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(name);
    // The fixed height keeps the lines of the summary together when there is more room than they
    // need.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(row);
    // Strong lines, the total and the balance, get 14 above and below where the others get 9,
    // besides the larger bold font.
    layout->setContentsMargins(RowMetrics::paddingX, strong ? 14 : 9, RowMetrics::paddingX, strong ? 14 : 9);
    layout->setSpacing(RowMetrics::trailingGap);
    const QFont font = Brand::body(strong ? 15 : 14, strong ? QFont::Bold : QFont::Normal);
    auto* left = textLabel(label, font, Brand::text, true);
    // The label takes all the spare width and the amount none, which puts the amounts of all lines
    // against the same right edge.
    layout->addWidget(left, 1);
    auto* right = textLabel(amount, font, amountColor, false);
    right->setObjectName(u"amount"_s);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(right, 0);
    return row;
}

// A reversed payment stays in the list: its receipt number is struck through, its icon changes and
// its subtitle says who reversed it. The amount is shown in the same way in both cases.
QWidget* _paymentRow(const Record& payment) {
    const bool reversed = payment.b("reversed");
    QLabel* icon = reversed ? Brand::iconLabel(u"undo"_s, Brand::muted, RowMetrics::iconSize)
                            : Brand::iconLabel(u"check_circle"_s, Tone::good.fg, RowMetrics::iconSize);
    QLabel* title = RowWidget::titleLabel(u"Receipt "_s + payment.s("receipt_no"));
    if (reversed) {
        // The label's own font is copied and changed, so size and weight stay those of the other
        // receipts.
        QFont struck = title->font();
        struck.setStrikeOut(true);
        title->setFont(struck);
    }
    // A method of "bank_transfer" reads "bank transfer", giving a line such as "3 March · bank
    // transfer", with the reversal added at its end.
    const QString subtitle = dayText(payment.sn("paid_on")) + u" · "_s +
                             payment.s("method").replace(u'_', u' ') +
                             (reversed ? u" · Reversed by the school"_s : QString());
    auto* amount = textLabel(Money::read(payment.value("amount")).text, Brand::body(15, QFont::DemiBold),
                             Brand::text, false);
    amount->setObjectName(u"amount"_s);
    auto* row = _widgetRow(icon, title, subtitle, amount);
    row->setObjectName(reversed ? u"payment-row-reversed"_s : u"payment-row"_s);
    return row;
}

} // namespace

// --- ChildrenPage ---

struct ChildrenPage::Private {
    // Not owned; it has to outlive the page, whose fetches and clicks use it.
    Session* session;
};

ChildrenPage::ChildrenPage(Session* session, QWidget* parent)
    : QWidget(parent)
    , d(new Private{session}) {
    setObjectName(u"children-page"_s);
    // The fetch captures the session and not the page; only the builder needs the page, for the
    // clicks it connects.
    auto* loader = new Loader([session] { return _fetchChildren(session); },
                              [this](const QList<Record>& children, Loader::Reload reload) {
                                  return _build(children, std::move(reload));
                              },
                              this);
    loader->setObjectName(u"children-loader"_s);
    _bare(this)->addWidget(loader);
}

// QWidget's destructor deletes the loader and the rows only after this, so nothing may use d from
// then on.
ChildrenPage::~ChildrenPage() {
    delete d;
}

QWidget* ChildrenPage::_build(const QList<Record>& children, Loader::Reload reload) {
    QList<QWidget*> rows;
    for (const Record& child : children) {
        QList<QWidget*> parts;
        // The button needs both: a PIN is set and the child has no login of their own. A child
        // with a PIN and a login gets only the arrow.
        if (child.b("has_pin") && !child.b("own_login")) {
            auto* open = new QPushButton(u"Open profile"_s);
            open->setObjectName(u"open-profile"_s);
            open->setCursor(Qt::PointingHandCursor);
            // The record is copied into the handler, because `children` is only a reference for
            // the length of the build.
            connect(open, &QPushButton::clicked, this,
                    [this, child] { openChildProfile(this, d->session, child); });
            parts.append(open);
        }
        // The arrow is added for every child, after the button if there is one, so it is at the
        // far right in each row.
        parts.append(Brand::iconLabel(u"chevron_right"_s, Brand::muted, 20));

        const QString name = child.s("name");
        auto* row = _widgetRow(initialBadge(name), RowWidget::titleLabel(name),
                               _joined({child.s("relationship"), child.s("level"), child.s("class_year")}),
                               _trailing(parts));
        row->setObjectName(u"child-row"_s);
        row->setClickable(true);
        // Only the id is kept: the child's page fetches its own record, and so does not depend on
        // how old this list is.
        connect(row, &RowWidget::clicked, this,
                [this, id = child.i("id")] { openChildPage(this, d->session, id); });
        rows.append(row);
    }
    auto* section =
        new Section(u"Children"_s, rows,
                    u"No children linked yet. You can add a child on "_s + Config::siteHost() + u"."_s);
    section->setObjectName(u"children"_s);
    // This is the last use of reload, so it can be moved; no row of this page holds it.
    return new PageBody(
        {new PageTitle(u"Your children"_s, u"Their classes, work, marks, missed classes and school fees."_s),
         section},
        980, std::move(reload));
}

// --- ChildPage ---

struct ChildPage::Private {
    Session* session;
    qint64 childId;
    Loader* loader = nullptr;
};

ChildPage::ChildPage(Session* session, qint64 childId, QWidget* parent)
    : QWidget(parent)
    , d(new Private{session, childId}) {
    setObjectName(u"child-page"_s);
    d->loader = new Loader(
        [session, childId] { return _fetchChild(session, childId); },
        [this](const Data& data, Loader::Reload reload) { return _build(data, std::move(reload)); }, this);
    d->loader->setObjectName(u"child-loader"_s);
    _bare(this)->addWidget(d->loader);
}

ChildPage::~ChildPage() {
    delete d;
}

// The lists in `data` were already read by _fetchChild, so this only makes widgets from them.
// Handlers must copy what they need out of `data`, as it is a reference and clicks come after the
// build.
QWidget* ChildPage::_build(const Data& data, Loader::Reload reload) {
    const Record& child = data.child;
    // Level "Year 8", class year "2027" and class "8B" at "North High School" give "Year 8 · 2027
    // · 8B at North High School". A child in two schools gets one such ending for each.
    QStringList about{child.s("level"), child.s("class_year")};
    for (const Record& school : data.schools)
        about.append(school.s("class") + u" at "_s + school.s("school"));
    // Copied and not moved: every missed class below needs the handle as well.
    auto* body = new PageBody(980, reload);
    body->add(new PageTitle(child.s("name"), _joined(about)));

    // Without missed classes there is no section at all, whereas live classes, work and fees say
    // that there are none.
    if (!data.missed.isEmpty()) {
        QList<QWidget*> rows;
        for (const MissedClass& missed : data.missed) {
            Row row;
            row.icon = u"event_busy"_s;
            row.iconColor = Tone::warn.fg;
            row.title = missed.classTitle;
            row.subtitles = {when(missed.missedAt)};
            row.pillLabel = u"Give a reason"_s;
            row.pillTone = Tone::warn;
            auto* widget = new RowWidget(row);
            widget->setObjectName(u"missed-class-row"_s);
            widget->setClickable(true);
            // A copy for the handler; `missed` refers to an entry of the list being walked.
            const qint64 id = missed.id;
            connect(widget, &RowWidget::clicked, this, [this, id, reload] { _openAbsence(id, reload); });
            rows.append(widget);
        }
        auto* section = new Section(u"Missed classes"_s, rows);
        section->setObjectName(u"missed-classes"_s);
        body->add(section);
    }

    QList<QWidget*> live;
    for (const LiveClass& item : data.live)
        live.append(new LiveTile(item));
    auto* liveSection = new Section(u"Upcoming live classes"_s, live, u"None booked."_s);
    liveSection->setObjectName(u"live-classes"_s);
    body->add(liveSection);

    QList<QWidget*> work;
    for (const WorkItem& item : data.work)
        work.append(_workRow(item));
    auto* workSection = new Section(u"Work"_s, work, u"No work set yet."_s);
    workSection->setObjectName(u"work"_s);
    body->add(workSection);

    QList<QWidget*> fees;
    for (const InvoiceRow& fee : data.fees) {
        Row row;
        row.icon = u"receipt_long"_s;
        // The term and the dot before it appear only when the invoice has a term.
        row.title = fee.number + (fee.term.isEmpty() ? QString() : u" · "_s + fee.term);
        row.subtitles = {fee.school + u" · Due "_s + dayText(fee.dueOn) + u" · Balance "_s +
                         fee.balance.text};
        auto* total = textLabel(fee.total.text, Brand::body(15, QFont::DemiBold), Brand::text, false);
        total->setObjectName(u"total"_s);
        auto* pill = new Pill(fee.statusLabel, invoiceTone(fee.status));
        // The total comes first and the status pill after it, at the right edge.
        auto* widget = new RowWidget(row, _trailing({total, pill}));
        widget->setObjectName(u"fee-row"_s);
        widget->setClickable(true);
        const qint64 id = fee.id;
        connect(widget, &RowWidget::clicked, this, [this, id] { _openInvoice(id); });
        fees.append(widget);
    }
    auto* feeSection = new Section(u"School fees"_s, fees, u"No invoices."_s);
    feeSection->setObjectName(u"fees"_s);
    body->add(feeSection);
    return body;
}

// The absence page can stay open for long, and this page may be destroyed in that time. The reload
// is made only when the page still exists and the absence page answered true.
QCoro::Task<> ChildPage::_openAbsence(qint64 id, Loader::Reload reload) {
    QPointer<ChildPage> self = this;
    const bool back = co_await openAbsencePage(this, d->session, id);
    if (!self || !back)
        co_return;
    co_await reload();
}

// Passes on the task of openInvoicePage without waiting here. The child's id goes along because
// the invoice's address contains it.
QCoro::Task<> ChildPage::_openInvoice(qint64 invoiceId) {
    return openInvoicePage(this, d->session, d->childId, invoiceId);
}

// --- InvoicePage ---

struct InvoicePage::Private {
    Session* session;
    qint64 childId;
    qint64 invoiceId;
};

InvoicePage::InvoicePage(Session* session, qint64 childId, qint64 invoiceId, QWidget* parent)
    : QWidget(parent)
    , d(new Private{session, childId, invoiceId}) {
    setObjectName(u"invoice-page"_s);
    // The builder captures nothing, so _build works from the record alone and cannot reach the
    // page or its ids.
    auto* loader = new Loader(
        [session, childId, invoiceId] { return _fetchInvoice(session, childId, invoiceId); },
        [](const Record& invoice, Loader::Reload reload) { return _build(invoice, std::move(reload)); },
        this);
    loader->setObjectName(u"invoice-loader"_s);
    _bare(this)->addWidget(loader);
}

InvoicePage::~InvoicePage() {
    delete d;
}

QWidget* InvoicePage::_build(const Record& invoice, Loader::Reload reload) {
    // Both lists are read before any widget is made, so an exception from reading them leaves no
    // widgets behind.
    const QList<Record> lines = invoice.list("lines");
    const QList<Record> payments = invoice.list("payments");

    const auto issued = dayText(invoice.sn("issued_on"));
    const auto due = dayText(invoice.sn("due_on"));
    // A school or term that is empty drops out together with its dot.
    const QString subtitle =
        _joined({invoice.s("school"), invoice.s("term"), u"Issued "_s + issued, u"Due "_s + due});
    auto* status = new Pill(invoice.s("status_label"), invoiceTone(invoice.s("status")));
    status->setObjectName(u"invoice-status"_s);
    auto* title = new PageTitle(u"Invoice "_s + invoice.s("number"), subtitle, status);

    // The order is the order on screen: the lines, then total, paid and what is left. The last
    // three are shown as the service sent them; nothing is added up here.
    QList<QWidget*> summary;
    for (const Record& line : lines)
        summary.append(_amountRow(line.s("label"), Money::read(line.value("amount")).text, false, Brand::text,
                                  u"invoice-line"_s));
    summary.append(_amountRow(u"Total"_s, Money::read(invoice.value("total")).text, true, Brand::text,
                              u"invoice-total"_s));
    summary.append(_amountRow(u"Paid"_s, Money::read(invoice.value("paid")).text, false, Brand::text,
                              u"invoice-paid"_s));
    summary.append(_amountRow(u"Still to pay"_s, Money::read(invoice.value("balance")).text, true,
                              Tone::warn.fg, u"invoice-balance"_s));
    auto* forSection = new Section(u"What it is for"_s, summary);
    forSection->setObjectName(u"invoice-lines"_s);

    QList<QWidget*> paid;
    for (const Record& payment : payments)
        paid.append(_paymentRow(payment));
    auto* paymentSection = new Section(u"Payments received"_s, paid, u"No payments recorded yet."_s);
    paymentSection->setObjectName(u"payments"_s);

    auto* note = textLabel(u"Payments are recorded by the school. Ask the school office about how to pay."_s,
                           TextRole::muted);
    note->setObjectName(u"invoice-note"_s);

    // The page is given its parts in reading order, and a narrower width than the 980 of the two
    // pages above.
    return new PageBody({title, forSection, paymentSection, note}, 720, std::move(reload));
}

// --- opening pages and profiles ---

QCoro::Task<> openChildPage(QWidget* from, Session* session, qint64 childId) {
    // A widget outside any page stack opens nothing, and the task completes at once.
    PageStack* stack = PageStack::of(from);
    if (!stack)
        co_return;
    co_await stack->push(new ChildPage(session, childId), u"Child"_s, AppLink::toChild(childId));
}

QCoro::Task<> openInvoicePage(QWidget* from, Session* session, qint64 childId, qint64 invoiceId) {
    PageStack* stack = PageStack::of(from);
    if (!stack)
        co_return;
    // The link carries both ids, since an invoice can only be fetched together with its child.
    const AppLink link = AppLink::toInvoice(childId, invoiceId);
    co_await stack->push(new InvoicePage(session, childId, invoiceId), u"Invoice"_s, link);
}

// The child is passed by value because the record is read again after the dialog has closed, when
// the caller's copy may be gone. Session and page are held through QPointers for the same reason:
// either may be destroyed during a wait.
QCoro::Task<> openChildProfile(QWidget* context, Session* session, Record child) {
    QPointer<QWidget> page = context;
    QPointer<Session> owner = session;
    const QString name = child.s("name");
    // A named value, not a temporary in the co_await expression: g++ 12 destroys
    // such temporaries twice.
    const SecretText ask{.title = u"Open "_s + name + u"'s profile"_s,
                         .body = u"Enter "_s + name +
                                 u"'s profile PIN. A parent's password is needed to come back."_s,
                         .label = u"PIN"_s,
                         .digits = true};
    // The page may go while the dialog is open (the window closed): nothing is sent then.
    const std::optional<QString> pin = co_await whileShown(context, askSecret(context, ask));
    // No answer, an empty one or a session that has gone all end here, before any request.
    if (!pin || pin->isEmpty() || !owner)
        co_return;
    try {
        // The PIN goes on as the text that was typed, so "0042" keeps its leading zeros.
        co_await owner->openChild(child.i("id"), *pin);
    } catch (const ApiException& error) {
        // The request is a second wait in which the page may go; the message is then dropped, as
        // there is nowhere to show it.
        if (page)
            toast(page, error.message());
    }
}

// The match is exact, capitals included. Every status not named here, an empty one too, gets the
// warning tone, so a new status from the service looks like something still open, not like a paid
// invoice.
Tone invoiceTone(const QString& status) {
    if (status == u"paid"_s)
        return Tone::good;
    if (status == u"partial"_s)
        return Tone::info;
    if (status == u"overdue"_s)
        return Tone::bad;
    return Tone::warn;
}
