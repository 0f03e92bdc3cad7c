#include "family/child_page.h"

#include "family/family_parts.h"
#include "family/invoice_page.h"
#include "learning/absence.h"
#include "learning/live.h"
#include "platform/app_link.h"
#include "records/family.h"
#include "session/session.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace FamilyParts;

namespace {

QWidget* _workTrailing(const WorkItem& work) {
    if (work.score) {
        auto* label = textLabel(*work.score, Brand::body(15, QFont::Bold), Tone::good.fg, false);
        label->setObjectName(u"score"_s);
        return label;
    }
    if (work.handedIn)
        return new Pill(work.late ? u"Handed in late"_s : u"Handed in"_s, Tone::info);
    const auto due = parseTime(work.dueAt);
    if (due && *due < currentTime())
        return new Pill(u"Not handed in"_s, Tone::bad);
    return new Pill(u"To do"_s, Tone::warn);
}

RowWidget* _workRow(const WorkItem& work) {
    Row row;
    row.icon = u"assignment"_s;
    row.title = work.title;
    const QString due = parseTime(work.dueAt) ? u"Due "_s + when(work.dueAt) : QString();
    row.subtitles = {joined({work.className, work.school, due})};
    auto* widget = new RowWidget(row, _workTrailing(work));
    widget->setObjectName(u"work-row"_s);
    return widget;
}

} // namespace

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
        [session, childId] { return fetchChild(&session->api(), childId); },
        [this](const Child& child, Loader::Reload reload) { return _build(child, std::move(reload)); }, this);
    d->loader->setObjectName(u"child-loader"_s);
    bareLayout(this)->addWidget(d->loader);
}

ChildPage::~ChildPage() {
    delete d;
}

QWidget* ChildPage::_build(const Child& child, Loader::Reload reload) {
    QStringList about{child.level, child.classYear};
    for (const Enrolment& school : child.schools)
        about.append(school.className + u" at "_s + school.school);
    auto* body = new PageBody(980, reload);
    body->add(new PageTitle(child.name, joined(about)));

    if (!child.missedClasses.isEmpty()) {
        QList<QWidget*> rows;
        for (const MissedClass& missed : child.missedClasses) {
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
            const qint64 id = missed.id;
            connect(widget, &RowWidget::clicked, this, [this, id, reload] { _openAbsence(id, reload); });
            rows.append(widget);
        }
        auto* section = new Section(u"Missed classes"_s, rows);
        section->setObjectName(u"missed-classes"_s);
        body->add(section);
    }

    QList<QWidget*> live;
    for (const LiveClass& item : child.live)
        live.append(new LiveTile(item));
    auto* liveSection = new Section(u"Upcoming live classes"_s, live, u"None booked."_s);
    liveSection->setObjectName(u"live-classes"_s);
    body->add(liveSection);

    QList<QWidget*> work;
    for (const WorkItem& item : child.work)
        work.append(_workRow(item));
    auto* workSection = new Section(u"Work"_s, work, u"No work set yet."_s);
    workSection->setObjectName(u"work"_s);
    body->add(workSection);

    QList<QWidget*> fees;
    for (const InvoiceRow& fee : child.fees) {
        Row row;
        row.icon = u"receipt_long"_s;
        row.title = fee.number + (fee.term.isEmpty() ? QString() : u" · "_s + fee.term);
        row.subtitles = {fee.school + u" · Due "_s + dayText(fee.dueOn) + u" · Balance "_s +
                         fee.balance.text};
        auto* total = textLabel(fee.total.text, Brand::body(15, QFont::DemiBold), Brand::text, false);
        total->setObjectName(u"total"_s);
        auto* pill = new Pill(fee.statusLabel, invoiceTone(fee.status));
        auto* widget = new RowWidget(row, trailing({total, pill}));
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

QCoro::Task<> ChildPage::_openAbsence(qint64 id, Loader::Reload reload) {
    QPointer<ChildPage> self = this;
    const bool back = co_await openAbsencePage(this, d->session, id);
    if (!self || !back)
        co_return;
    co_await reload();
}

QCoro::Task<> ChildPage::_openInvoice(qint64 invoiceId) {
    return openInvoicePage(this, d->session, d->childId, invoiceId);
}

QCoro::Task<> openChildPage(QWidget* from, Session* session, qint64 childId) {
    PageStack* stack = PageStack::of(from);
    if (!stack)
        co_return;
    co_await stack->push(new ChildPage(session, childId), u"Child"_s, AppLink::toChild(childId));
}
