/*
 * Builds the staff home page from one fetched AdminOverview and rebuilds it whole when something
 * changes. load() asks for the period in range_, and _sync() swaps the page's single content
 * widget for a spinner, an error panel or the dashboard that _dashboard() assembles from its
 * sections. Choosing a period sets range_ and loads again, while the old figures stay up until an
 * answer arrives. Loads may overlap, so generation_ decides whose answer counts. The section
 * builders also read page state such as loading_ and range_, which must therefore be up to date
 * before _sync() runs.
 */
#include "console/admin_overview.h"

#include "api/api_exception.h"
#include "api/saturating.h"
#include "console/admin_common.h"
#include "console/review_page.h"
#include "dash/bar_chart.h"
#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "dash/donut.h"
#include "dash/kpi.h"
#include "dash/labels.h"
#include "dash/meter.h"
#include "dash/panel.h"
#include "dash/range_chips.h"
#include "session/session.h"
#include "ui/announce.h"
#include "ui/badge.h"
#include "ui/error_panel.h"
#include "ui/format.h"
#include "ui/navigator.h"
#include "ui/pill.h"
#include "ui/row_list.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct KpiLook {
    QString icon;
    Tone tone;
};

// The last return catches a key without an entry here, so an unfamiliar figure still gets a card,
// with a plain icon and tone.
KpiLook _kpiLook(const QString& key) {
    if (key == u"students"_s)
        return {u"school"_s, Tone::blue};
    if (key == u"schools"_s)
        return {u"apartment"_s, Tone::purple};
    if (key == u"teachers"_s)
        return {u"co_present"_s, Tone::sky};
    if (key == u"guardians"_s)
        return {u"family_restroom"_s, Tone::green};
    if (key == u"professionals"_s)
        return {u"workspace_premium"_s, Tone::amber};
    if (key == u"cbt"_s)
        return {u"assignment_turned_in"_s, Tone::orange};
    if (key == u"live"_s)
        return {u"videocam"_s, Tone::red};
    return {u"insights"_s, Tone::ink};
}

} // namespace

QColor AdminOverviewPage::sliceColour(int position) {
    static const QList<QColor> colours{Brand::blue,  Brand::red,   Brand::purple, Brand::sky,
                                       Brand::green, Brand::amber, Brand::ink,    Brand::orange};
    // The colours repeat after eight slices: position 7 is orange, 8 is blue again and 9 is red. A
    // negative position would give a negative remainder and fall outside the list.
    return colours.at(position % colours.size());
}

AdminOverviewPage::AdminOverviewPage(Session* session, Navigator* navigator, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , navigator_(navigator) {
    setObjectName(u"admin-overview-page"_s);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The task is dropped on purpose: a QCoro task starts at once and keeps running without an
    // owner. Its first _sync() needs layout_, so the call comes last.
    load();
}

// Each call takes the next generation number and compares it after the wait. If a click starts
// load 2 and another starts load 3 before the first answer, answer 2 is dropped because
// generation_ is already 3. The dropped load leaves loading_ alone, since the newer one is still
// running.
QCoro::Task<> AdminOverviewPage::load() {
    const quint64 mine = ++generation_;
    loading_ = true;
    error_.reset();
    // Redraws before the request goes out: the first time this shows the spinner, later it puts
    // the small one in the header of the dashboard already on screen.
    _sync();
    QPointer<AdminOverviewPage> self = this;
    try {
        AdminOverview answer = co_await fetchAdminOverview(&session_->api(), range_);
        // The page may be destroyed during the wait, so self is tested first; reading generation_
        // comes second because it goes through this.
        if (!self || mine != generation_)
            co_return;
        overview_ = std::move(answer);
    } catch (const ApiException& failure) {
        if (!self || mine != generation_)
            co_return;
        error_ = failure.message();
        errorIcon_ = ErrorPanel::iconFor(failure);
    } catch (...) {
        // Other failures are not turned into a message here. The loading state is ended so that
        // the header spinner does not stay, and the exception goes on to whoever awaits the task.
        if (self && mine == generation_) {
            loading_ = false;
            _sync();
        }
        throw;
    }
    loading_ = false;
    _sync();
    // The spinner gave way to the figures: said for whoever cannot see it go.
    if (overview_ && !error_ && isVisible())
        Announce::say(this, u"Loaded"_s);
}

// Figures already held win over an error, so a failed reload keeps the last dashboard; the error
// panel appears only when no overview has ever arrived. With neither, the first answer is still
// awaited and the spinner shows.
void AdminOverviewPage::_sync() {
    QWidget* next = nullptr;
    if (overview_) {
        next = _dashboard(*overview_);
    } else if (error_) {
        next = new ErrorPanel(
            *error_, [this] { return load(); }, nullptr, errorIcon_);
        next->setObjectName(u"overview-error"_s);
        Announce::mark(next, Announce::Kind::alert); // said as it appears
    } else {
        auto* holder = new QWidget;
        auto* centre = new QVBoxLayout(holder);
        centre->addWidget(new Spinner, 0, Qt::AlignCenter);
        next = holder;
    }
    // The old content may hold the chip or button being clicked: it goes later.
    int scroll = 0;
    if (content_) {
        // Only a DashBody has a position worth keeping; after a spinner or an error panel the new
        // content starts at 0.
        if (auto* old = qobject_cast<DashBody*>(content_))
            scroll = old->verticalScrollBar()->value();
        content_->hide();
        content_->deleteLater();
    }
    content_ = next;
    // The new content was made without a parent. Adding it to the layout makes it a child of the
    // page, which then owns it.
    layout_->addWidget(content_);
    content_->show();
    if (auto* body = qobject_cast<DashBody*>(content_))
        body->verticalScrollBar()->setValue(scroll);
}

QWidget* AdminOverviewPage::_dashboard(const AdminOverview& o) {
    // The sections appear in this order. Recent activity comes last and is left out entirely when
    // there is none.
    QList<QWidget*> children{_header(o), _kpis(o), _charts(o), _featuresAndQueue(o)};
    if (!o.recent.isEmpty())
        children << _recent(o);
    auto* body = new DashBody(children, [this] { return load(); });
    body->setObjectName(u"overview-body"_s);
    return body;
}

namespace {
// Words from the answer, not from range_: while another period loads, the sentences still describe
// the figures on screen. A rangeLabel of "30 Days" gives "in the last 30 days".
QString _periodWords(const AdminOverview& o) {
    if (o.rangeKey == u"today"_s)
        return u"today"_s;
    return u"in the last "_s + o.rangeLabel.toLower();
}
} // namespace

QWidget* AdminOverviewPage::_header(const AdminOverview& o) {
    const QString title = greeting() + u", "_s + staffFirstName(*session_);
    const QString subtitle = u"Here's what's happening on ORLAVI "_s + _periodWords(o) + u"."_s;
    QList<QWidget*> actions;
    // The dashboard is built while loading only when older figures exist, so this spinner marks a
    // refresh and never the first load.
    if (loading_) {
        auto* spinner = new Spinner(18, 2.5);
        spinner->setObjectName(u"overview-loading"_s);
        actions << spinner;
    }
    // The chips follow range_ instead of the answer, so the chosen one is marked at once, before
    // its figures arrive.
    auto* chips = new RangeChips(o.rangeKeys, range_, [this](QString key) { _choose(key); });
    chips->setObjectName(u"overview-ranges"_s);
    actions << chips;
    auto* header = new DashHeader(title, subtitle, actions);
    header->setObjectName(u"overview-header"_s);
    return header;
}

// range_ must change before load(), which sends it with the request. The chips that called this
// are replaced during load(), but only deleted later.
void AdminOverviewPage::_choose(const QString& range) {
    range_ = range;
    load();
}

QWidget* AdminOverviewPage::_kpis(const AdminOverview& o) {
    QList<QWidget*> cards;
    for (const OverviewFigure& kpi : o.figures) {
        const KpiLook look = _kpiLook(kpi.key);
        // A figure with a total shows it large and the additions below: total 1200 and added 30
        // put 1200 in the headline and "+30 new in this period" under it. Without a total, the
        // additions are the headline.
        const QString figure = kpi.total ? compact(*kpi.total) : compact(kpi.added);
        const QString first =
            kpi.total ? u"+"_s + compact(kpi.added) + u" new in this period"_s : u"In this period"_s;
        auto* card = new KpiCard(look.icon, look.tone, figure, kpi.label, {first, u"vs the period before"_s},
                                 kpi.change);
        card->setObjectName(u"kpi-"_s + kpi.key);
        cards << card;
    }
    auto* live =
        new KpiCard(u"how_to_reg"_s, Tone::green,
                    o.attendancePercent ? *o.attendancePercent + u"%"_s : u"–"_s, u"Live class attendance"_s,
                    {compact(o.attendanceMarked) + u" places marked"_s, u"present or late"_s});
    live->setObjectName(u"kpi-attendance"_s);
    cards << live;

    // The function stays empty unless the staff member may see institutions, so the card leads
    // nowhere they cannot go. The users card below follows the same rule.
    std::function<void()> toQueue;
    if (o.canInstitutions)
        toQueue = [this] { _go(u"admin.institutions"_s); };
    // A count below zero is none; the sum stops at the largest figure.
    const qint64 schools = std::max<qint64>(0, o.waitingInstitutions);
    const qint64 educators = std::max<qint64>(0, o.waitingProfessionals);
    auto* waiting = new KpiCard(u"pending_actions"_s, Tone::amber,
                                compact(Saturating::add(schools, educators)), u"Waiting for review"_s,
                                {QString::number(schools) + u" schools and organisations"_s,
                                 QString::number(educators) + u" educators"_s},
                                std::nullopt, toQueue);
    waiting->setObjectName(u"kpi-waiting"_s);
    cards << waiting;
    std::function<void()> toUsers;
    if (o.canUsers)
        toUsers = [this] { _go(u"admin.users"_s); };
    auto* suspended = new KpiCard(u"block"_s, Tone::red, compact(o.suspended), u"Suspended accounts"_s,
                                  {u"Signed out and blocked"_s}, std::nullopt, toUsers);
    suspended->setObjectName(u"kpi-suspended"_s);
    cards << suspended;

    auto* grid = new KpiGrid(cards, 5);
    grid->setObjectName(u"overview-kpis"_s);
    return grid;
}

QWidget* AdminOverviewPage::_charts(const AdminOverview& o) {
    QList<ChartPoint> points;
    for (const OverviewBar& bar : o.signups)
        points.append({bar.label, bar.n, bar.longLabel});
    auto* bars = new BarChart(points, Brand::blue, 240, u" new"_s);
    auto* signups =
        new Panel(u"New accounts over time"_s,
                  u"Are more people joining ORLAVI "_s + _periodWords(o) + u"?"_s, bars, nullptr, true);
    signups->setObjectName(u"overview-signups"_s);

    QList<Slice> slices;
    // Counting restarts with each build, so account types that keep their order in the answer keep
    // their colours across reloads.
    int position = 0;
    for (const OverviewShare& item : o.mix)
        slices.append({item.label, item.n, sliceColour(position++)});
    auto* mix = new Panel(u"Accounts by type"_s, u"Who uses ORLAVI today (active accounts)."_s,
                          new Donut(slices, u"accounts"_s), nullptr, true);
    mix->setObjectName(u"overview-mix"_s);
    return new Cols({signups, mix}, {3, 2});
}

QWidget* AdminOverviewPage::_featuresAndQueue(const AdminOverview& o) {
    // The counted features share one scale, the largest count among them, so their bars can be
    // compared. Money is left out because its amounts are not counts: counts of 40 and 10 beside a
    // money value of 5000 give a scale of 40. Starting at 1 keeps the scale above zero when
    // nothing was used.
    qint64 scale = 1;
    for (const FeatureUse& f : o.features)
        if (!f.money)
            scale = std::max(scale, f.now);
    QList<QWidget*> meters;
    for (const FeatureUse& f : o.features) {
        const bool money = f.money;
        auto* chipBox = new QWidget;
        chipBox->setFixedWidth(84);
        auto* chipLayout = new QHBoxLayout(chipBox);
        chipLayout->setContentsMargins(0, 0, 0, 0);
        chipLayout->addStretch(1);
        chipLayout->addWidget(new ChangeChip(f.change.dir, f.change.text));
        // A money row passes 0 as its length and tells its amount through nowText alone.
        auto* meter = new MeterRow(f.label, money ? 0 : f.now, scale, f.nowText,
                                   money ? Brand::green : Brand::blue, chipBox);
        meter->setObjectName(u"feature-meter"_s);
        meter->setToolTip(f.note);
        meters << meter;
    }
    auto* meterColumn = new QWidget;
    auto* meterLayout = new QVBoxLayout(meterColumn);
    meterLayout->setContentsMargins(0, 0, 0, 0);
    meterLayout->setSpacing(0); // each row keeps its own 8 pixels above and below
    for (QWidget* meter : meters)
        meterLayout->addWidget(meter);
    auto* featurePanel = new Panel(u"Feature use"_s,
                                   u"How much schools actually use ORLAVI "_s + _periodWords(o) +
                                       u", against the period before."_s,
                                   meterColumn, nullptr, true);
    featurePanel->setObjectName(u"overview-features"_s);

    QWidget* queueBody = nullptr;
    if (o.reviewQueue.isEmpty()) {
        queueBody = new EmptyNote(u"Nothing is waiting. Every application has a decision."_s, u"task_alt"_s);
    } else {
        QList<QWidget*> rows;
        for (const WaitingApplication& item : o.reviewQueue) {
            const bool professional = item.isProfessional();
            const QString subtitle = (professional ? u"Independent educator"_s : typeLabel(item.sub)) +
                                     u" · "_s + relative(item.createdAt);
            const QString kind = professional ? u"professionals"_s : u"institutions"_s;
            // The click handler takes copies of kind and id, because a later load replaces
            // overview_, and item with it, while this row may still exist.
            const qint64 id = item.id;
            auto* row = RowWidget::inPanel(iconBadge(professional ? u"workspace_premium"_s : u"apartment"_s,
                                                     professional ? Tone::amber : Tone::purple),
                                           item.name, subtitle, statusPill(item.status));
            row->setObjectName(u"queue-row"_s);
            row->setClickable(true);
            connect(row, &RowWidget::clicked, this, [this, kind, id] { _openReview(kind, id); });
            rows << row;
        }
        queueBody = rowColumn(rows);
    }
    const bool canQueue = o.canInstitutions;
    auto* queuePanel =
        new Panel(u"Waiting for review"_s, u"Oldest applications first."_s, queueBody,
                  canQueue ? _viewAll(u"queue-view-all"_s, u"admin.institutions"_s) : nullptr, false);
    queuePanel->setObjectName(u"overview-queue"_s);
    return new Cols({featurePanel, queuePanel}, {3, 2});
}

QWidget* AdminOverviewPage::_recent(const AdminOverview& o) {
    auto* panel = new Panel(u"Recent activity"_s, u"The latest actions across ORLAVI, newest first."_s,
                            activityList(o.recent), _viewAll(u"recent-view-all"_s, u"admin.audit"_s), false);
    panel->setObjectName(u"overview-recent"_s);
    return panel;
}

// `name` is the object name and `key` the navigator's destination. The button is returned without
// a parent, so the caller has to place it in a widget that takes it over.
QWidget* AdminOverviewPage::_viewAll(const QString& name, const QString& key) {
    auto* button = new QPushButton(u"View all"_s);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, key] { _go(key); });
    return button;
}

void AdminOverviewPage::_go(const QString& key) {
    // navigator_ is a QPointer, so it reads as null once the navigator is destroyed, and the click
    // then does nothing.
    if (navigator_)
        navigator_->go(key);
}

// The result of the visit is ignored and nothing after the wait touches the page, so no check that
// it still exists is needed.
QCoro::Task<> AdminOverviewPage::_openReview(QString kind, qint64 id) {
    co_await openReviewPage(this, session_, kind, id);
}
