/*
 * Shows one child's record as a page and opens absences and invoices on top of it. openChildPage
 * pushes a ChildPage on the page stack; the page's Loader fetches the child, and _build turns the
 * answer into sections. Missed classes, work and fees become plain Row values shown by a RowList,
 * while live classes are widgets. Where a row opens something, its key holds the record's id, and
 * the activated row's number is turned back into that id through the list.
 */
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

// At the right, the mark when there is one, else where the work stands.
void _workState(Row& row, const WorkItem& work, const QDateTime& now) {
    // A score comes before everything else: work handed in late and then marked shows its mark and
    // no "Handed in late".
    if (work.score) {
        row.figure = *work.score;
        row.figureFont = Brand::body(15, QFont::Bold);
        row.figureColor = Tone::good.fg;
        return;
    }
    // Work that is not handed in counts as missed only once its due time has passed. Due at 09:00,
    // it still reads "To do" at exactly 09:00 and "Not handed in" a second later. Without a
    // readable due time it stays "To do".
    const auto due = parseTime(work.dueAt);
    if (work.handedIn) {
        row.pillLabel = work.late ? u"Handed in late"_s : u"Handed in"_s;
        row.pillTone = Tone::info;
    } else if (due && *due < now) {
        row.pillLabel = u"Not handed in"_s;
        row.pillTone = Tone::bad;
    } else {
        row.pillLabel = u"To do"_s;
        row.pillTone = Tone::warn;
    }
}

Row _workRow(const WorkItem& work, const QDateTime& now) {
    Row row;
    row.icon = u"assignment"_s;
    row.title = work.title;
    // A due time that cannot be read gives an empty part, not the word "Due" with nothing after
    // it.
    const QString due = parseTime(work.dueAt) ? u"Due "_s + when(work.dueAt) : QString();
    row.subtitles = {joined({work.className, work.school, due})};
    _workState(row, work, now);
    return row;
}

Row _feeRow(const InvoiceRow& fee) {
    Row row;
    row.icon = u"receipt_long"_s;
    // Number "INV-7" and term "Term 2" give "INV-7 · Term 2"; without a term the number stands
    // alone, with no dot after it.
    row.title = fee.number + (fee.term.isEmpty() ? QString() : u" · "_s + fee.term);
    row.subtitles = {fee.school + u" · Due "_s + dayText(fee.dueOn) + u" · Balance "_s + fee.balance.text};
    row.figure = fee.total.text;
    row.figureFont = Brand::body(15, QFont::DemiBold);
    row.figureColor = Brand::text;
    row.pillLabel = fee.statusLabel;
    row.pillTone = invoiceTone(fee.status);
    // The fee list's handler reads this back with toLongLong to know which invoice to open.
    row.key = fee.id;
    return row;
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
    d->loader->setKeepsValue(false); // the rows hold what they show
    bareLayout(this)->addWidget(d->loader);
}

// The child widgets are deleted after this body, by QWidget's destructor, so they must not reach
// for d while they go.
ChildPage::~ChildPage() {
    delete d;
}

QWidget* ChildPage::_build(const Child& child, Loader::Reload reload) {
    QStringList about{child.level, child.classYear};
    for (const Enrolment& school : child.schools)
        about.append(school.className + u" at "_s + school.school);
    auto* body = new PageBody(980, reload);
    body->add(new PageTitle(child.name, joined(about)));

    // With nothing missed the section is left out altogether; the other three sections stay and
    // say that they are empty.
    if (!child.missedClasses.isEmpty()) {
        QList<Row> rows;
        rows.reserve(child.missedClasses.size());
        for (const MissedClass& missed : child.missedClasses) {
            Row row;
            row.icon = u"event_busy"_s;
            row.iconColor = Tone::warn.fg;
            row.title = missed.classTitle;
            row.subtitles = {when(missed.missedAt)};
            row.pillLabel = u"Give a reason"_s;
            row.pillTone = Tone::warn;
            row.key = missed.id;
            rows.append(std::move(row));
        }
        auto* list = RowList::ofRows(std::move(rows), u"missed-classes-list"_s, true);
        // The list is the sender of this signal, so the captured pointer is alive whenever the
        // handler runs. The reload handle is copied in, as the absence page closes long after this
        // build.
        connect(list, &RowList::rowActivated, this,
                [this, list, reload](int row) { _openAbsence(list->keyAt(row).toLongLong(), reload); });
        auto* section = new Section(u"Missed classes"_s, list);
        section->setObjectName(u"missed-classes"_s);
        body->add(section);
    }

    QList<QWidget*> live;
    for (const LiveClass& item : child.live)
        live.append(new LiveTile(item));
    auto* liveSection = new Section(u"Upcoming live classes"_s, live, u"None booked."_s);
    liveSection->setObjectName(u"live-classes"_s);
    body->add(liveSection);

    // Taken once, so that every row of one build is judged against the same moment.
    const QDateTime now = currentTime();
    QList<Row> work;
    work.reserve(child.work.size());
    for (const WorkItem& item : child.work)
        work.append(_workRow(item, now));
    auto* workSection = new Section(u"Work"_s, RowList::ofRows(std::move(work), u"work-list"_s, false),
                                    u"No work set yet."_s);
    workSection->setObjectName(u"work"_s);
    body->add(workSection);

    QList<Row> fees;
    fees.reserve(child.fees.size());
    for (const InvoiceRow& fee : child.fees)
        fees.append(_feeRow(fee));
    auto* feeList = RowList::ofRows(std::move(fees), u"fees-list"_s, true);
    connect(feeList, &RowList::rowActivated, this,
            [this, feeList](int row) { _openInvoice(feeList->keyAt(row).toLongLong()); });
    auto* feeSection = new Section(u"School fees"_s, feeList, u"No invoices."_s);
    feeSection->setObjectName(u"fees"_s);
    body->add(feeSection);
    return body;
}

// The wait lasts as long as the absence page is open, and this page may be destroyed meanwhile;
// self tells. A false answer skips the reload as well.
QCoro::Task<> ChildPage::_openAbsence(qint64 id, Loader::Reload reload) {
    QPointer<ChildPage> self = this;
    const bool back = co_await openAbsencePage(this, d->session, id);
    if (!self || !back)
        co_return;
    co_await reload();
}

// Not a coroutine itself: it hands on the task of openInvoicePage. No reload follows when the
// invoice closes.
QCoro::Task<> ChildPage::_openInvoice(qint64 invoiceId) {
    return openInvoicePage(this, d->session, d->childId, invoiceId);
}

// When `from` is in no page stack the task completes at once and no page is made.
QCoro::Task<> openChildPage(QWidget* from, Session* session, qint64 childId) {
    PageStack* stack = PageStack::of(from);
    if (!stack)
        co_return;
    co_await stack->push(new ChildPage(session, childId), u"Child"_s, AppLink::toChild(childId));
}
