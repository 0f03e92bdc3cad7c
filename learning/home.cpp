#include "learning/home.h"

#include "api/api_exception.h"
#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "dash/kpi.h"
#include "dash/labels.h"
#include "dash/panel.h"
#include "dash/tone.h"
#include "learning/absence.h"
#include "learning/live.h"
#include "notify/watch.h"
#include "platform/config.h"
#include "records/learning.h"
#include "session/session.h"
#include "ui/navigator.h"
#include "ui/text_role.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int maxLiveTiles = 6;  // more are on the live page
constexpr qint64 soonHours = 48; // "due in the next 2 days"

// The pull-down refresh: the page first, then the user record behind the shell
// (the unread count); a failure of the latter leaves the fresh page as it is.
QCoro::Task<> _refreshAll(Loader::Reload reload, QPointer<Session> session) {
    co_await reload();
    if (!session)
        co_return;
    try {
        co_await session->refresh();
    } catch (const ApiException&) {
    }
}

// Work due in less than 48 whole hours, past due included; no readable time, not counted.
int _dueSoon(const QList<WorkItem>& due, const QDateTime& now) {
    int count = 0;
    for (const WorkItem& item : due)
        if (const auto at = parseTime(item.dueAt); at && now.secsTo(*at) / 3600 < soonHours)
            ++count;
    return count;
}

// Live classes that start on the present local day.
int _liveToday(const QList<LiveClass>& live, const QDateTime& now) {
    int count = 0;
    for (const LiveClass& item : live)
        if (const auto at = parseTime(item.startsAt); at && at->date() == now.date())
            ++count;
    return count;
}

// "Class · School" of each enrolment, each text once, in order of first appearance.
QString _enrolmentLine(const QList<Enrolment>& enrolments) {
    QStringList texts;
    for (const Enrolment& e : enrolments) {
        const QString text = e.className + u" · "_s + e.school;
        if (!texts.contains(text))
            texts.append(text);
    }
    return texts.join(u"   "_s);
}

// A row of a home panel, lined up with the panel's title; spaced otherwise as
// the rows of a Section (a little wider apart than the dashboards' rows).
RowWidget* _row(RowWidget::Parts parts, const QString& name) {
    auto* row = new RowWidget(parts, RowSpacing{.inset = RowSpacing::panel.inset});
    row->setObjectName(name);
    return row;
}

QLabel* _rowTitle(const QString& text, QFont::Weight weight = QFont::DemiBold) {
    auto* label = RowWidget::titleLabel(text);
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// The rows of a panel; a note with an icon when there are none.
QWidget* _rowList(const QList<QWidget*>& rows, const QString& note = {}, const QString& noteIcon = {}) {
    if (rows.isEmpty() && !note.isEmpty())
        return new EmptyNote(note, noteIcon);
    return rowColumn(rows);
}

} // namespace

HomePage::HomePage(Session* session, Navigator* navigator, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , navigator_(navigator) {
    setObjectName(u"home-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    loader_ = new Loader([api = &session_->api()] { return fetchHome(api); },
                         [this](const HomeAnswer& answer) { return _build(answer); }, this);
    layout->addWidget(loader_);
}

HomePage::~HomePage() = default;

QWidget* HomePage::_build(const HomeAnswer& a) {
    // The desktop notes plan from this answer instead of reading it again.
    if (NotificationWatch* watch = NotificationWatch::of(session_))
        watch->seeHome(a);
    const QString title = greeting() + u", "_s + a.firstName;
    QString subtitle;
    if (!a.enrolments.isEmpty())
        subtitle = _enrolmentLine(a.enrolments);
    else if (!a.children.isEmpty())
        subtitle = u"Here is how your children are doing."_s;
    else
        subtitle = u"Welcome to ORLAVI."_s;

    QList<QWidget*> children{new DashHeader(title, subtitle), _kpis(a)};
    if (!a.missed.isEmpty())
        children << _missedPanel(a);
    if (!a.enrolments.isEmpty())
        children << _workAndLive(a);
    if (!a.children.isEmpty())
        children << _childrenPanel(a);
    if (a.enrolments.isEmpty() && a.children.isEmpty()) {
        auto* text =
            textLabel(u"When a school adds you to a class, your classes, work and tests will show here. "
                      u"Parents can add a child on "_s +
                          Config::siteHost() + u"."_s,
                      Brand::body(14), Brand::text, true);
        auto* panel = new Panel(u"Getting started"_s, {}, text, nullptr, true);
        panel->setObjectName(u"home-getting-started"_s);
        children << panel;
    }
    children << _alertsPanel(a);

    auto* body =
        new DashBody(children, [reload = loader_->reloader(), session = QPointer<Session>(session_)] {
            return _refreshAll(reload, session);
        });
    body->setObjectName(u"home-body"_s);
    return body;
}

QWidget* HomePage::_kpis(const HomeAnswer& a) {
    const QDateTime now = currentTime();
    QList<QWidget*> cards;
    auto add = [&cards](KpiCard* card, const QString& name) {
        card->setObjectName(name);
        cards << card;
    };
    const auto go = [this](QString key) { return [this, key] { _go(key); }; };

    if (!a.enrolments.isEmpty()) {
        add(new KpiCard(u"assignment"_s, Tone::amber, QString::number(a.due.size()), u"Work due"_s,
                        {QString::number(_dueSoon(a.due, now)) + u" due in the next 2 days"_s}, std::nullopt,
                        go(u"assignments"_s)),
            u"kpi-work-due"_s);
        add(new KpiCard(u"videocam"_s, Tone::red, QString::number(a.live.size()), u"Live classes coming up"_s,
                        {QString::number(_liveToday(a.live, now)) + u" today"_s}, std::nullopt,
                        go(u"live"_s)),
            u"kpi-live"_s);
        add(new KpiCard(u"meeting_room"_s, Tone::purple, QString::number(a.enrolments.size()),
                        a.enrolments.size() == 1 ? u"Class"_s : u"Classes"_s, {a.enrolments.first().school}),
            u"kpi-classes"_s);
    }
    const bool anyMissed = !a.missed.isEmpty();
    add(new KpiCard(u"event_busy"_s, anyMissed ? Tone::orange : Tone::green, QString::number(a.missed.size()),
                    u"Missed classes to explain"_s,
                    {anyMissed ? u"Give a reason before the deadline"_s : u"All explained"_s}),
        u"kpi-missed"_s);
    if (!a.children.isEmpty())
        add(new KpiCard(u"family_restroom"_s, Tone::green, QString::number(a.children.size()),
                        a.children.size() == 1 ? u"Child"_s : u"Children"_s, {}, std::nullopt,
                        go(u"children"_s)),
            u"kpi-children"_s);
    add(new KpiCard(u"notifications"_s, Tone::blue, QString::number(a.unreadNotifications),
                    u"Unread alerts"_s, {}, std::nullopt, go(u"notifications"_s)),
        u"kpi-unread"_s);

    auto* grid = new KpiGrid(cards, 5);
    grid->setObjectName(u"home-kpis"_s);
    return grid;
}

QWidget* HomePage::_missedPanel(const HomeAnswer& a) {
    QList<QWidget*> rows;
    for (const MissedClass& item : a.missed) {
        QString line = when(item.missedAt);
        if (item.replyBy)
            line += u" · reply by "_s + when(item.replyBy);
        const qint64 id = item.id;
        auto* row = _row({iconBadge(u"event_busy"_s, Tone::orange), _rowTitle(item.classTitle),
                          RowWidget::subtitleLabel(line), new Pill(u"Reason needed"_s, Tone::warn)},
                         u"missed-row"_s);
        row->setClickable(true);
        connect(row, &RowWidget::clicked, this, [this, id] { _openAbsence(id); });
        rows << row;
    }
    auto* panel = new Panel(u"Missed classes"_s, u"Tell the teacher why each class was missed."_s,
                            _rowList(rows), nullptr, false);
    panel->setObjectName(u"home-missed"_s);
    return panel;
}

QWidget* HomePage::_workAndLive(const HomeAnswer& a) {
    QList<QWidget*> rows;
    for (const WorkItem& item : a.due) {
        const bool deadline = item.dueAt && !item.dueAt->isEmpty();
        auto* when = textLabel(deadline ? u"Due "_s + relative(item.dueAt) : u"No deadline"_s,
                               Brand::body(13, QFont::DemiBold), Brand::text, false);
        when->setObjectName(u"due-when"_s);
        const QString slug = item.schoolSlug;
        auto* row = _row({iconBadge(u"assignment"_s, Tone::amber), _rowTitle(item.title),
                          RowWidget::subtitleLabel(item.className), when},
                         u"due-row"_s);
        row->setClickable(true);
        connect(row, &RowWidget::clicked, this, [this, slug] { _go(u"assignments"_s, slug); });
        rows << row;
    }
    auto* duePanel = new Panel(u"Work due"_s, u"Hand it in before the deadline."_s,
                               _rowList(rows, u"Nothing due. Well done."_s, u"task_alt"_s),
                               _viewAll(u"View all"_s, u"due-view-all"_s, u"assignments"_s), false);
    duePanel->setObjectName(u"home-due"_s);

    QList<QWidget*> tiles;
    for (const LiveClass& item : a.live.mid(0, maxLiveTiles))
        tiles << new LiveTile(item, LiveTile::Calendar::offered);
    auto* livePanel = new Panel(u"Upcoming live classes"_s, {},
                                _rowList(tiles, u"No live classes booked yet."_s, u"videocam_off"_s),
                                _viewAll(u"View all"_s, u"live-view-all"_s, u"live"_s), false);
    livePanel->setObjectName(u"home-live"_s);

    auto* cols = new Cols({duePanel, livePanel}, {1, 1});
    cols->setObjectName(u"home-work-and-live"_s);
    return cols;
}

QWidget* HomePage::_childrenPanel(const HomeAnswer& a) {
    QList<QWidget*> rows;
    for (const HomeChild& child : a.children) {
        const QString name = child.name;
        QStringList details{child.level, child.classYear};
        details.removeAll(QString());
        auto* row = _row({initialBadge(name, Tone::green), _rowTitle(name),
                          details.isEmpty() ? nullptr : RowWidget::subtitleLabel(details.join(u" · "_s)),
                          Brand::iconLabel(u"chevron_right"_s, Brand::muted, 22)},
                         u"child-row"_s);
        row->setClickable(true);
        connect(row, &RowWidget::clicked, this, [this, id = child.id] {
            if (navigator_)
                navigator_->openChild(this, id);
        });
        rows << row;
    }
    auto* panel = new Panel(u"Your children"_s, {}, _rowList(rows),
                            _viewAll(u"Open"_s, u"children-open"_s, u"children"_s), false);
    panel->setObjectName(u"home-children"_s);
    return panel;
}

QWidget* HomePage::_alertsPanel(const HomeAnswer& a) {
    QList<QWidget*> rows;
    for (const Alert& alert : a.notifications) {
        const bool read = alert.isRead;
        auto* icon = read ? Brand::iconLabel(u"notifications_none"_s, Brand::muted, 22)
                          : Brand::iconLabel(u"notifications_active"_s, Brand::blue, 22);
        ElidedLabel* bodyText = nullptr;
        if (!alert.body.isEmpty()) {
            bodyText =
                new ElidedLabel(alert.body, textFont(TextRole::subtitle), textColour(TextRole::subtitle));
            bodyText->setMaxLines(2);
        }
        auto* time = textLabel(relative(alert.createdAt), Brand::body(12), Brand::muted, false);
        rows << _row({icon, _rowTitle(alert.title, read ? QFont::Medium : QFont::Bold), bodyText, time},
                     read ? u"alert-row-read"_s : u"alert-row-unread"_s);
    }
    auto* panel =
        new Panel(u"Latest alerts"_s, {}, _rowList(rows, u"No alerts yet."_s, u"notifications_none"_s),
                  _viewAll(u"All alerts"_s, u"alerts-view-all"_s, u"notifications"_s), false);
    panel->setObjectName(u"home-alerts"_s);
    return panel;
}

QWidget* HomePage::_viewAll(const QString& text, const QString& objectName, const QString& key) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, key] { _go(key); });
    return button;
}

void HomePage::_go(const QString& key, std::optional<QString> schoolSlug) {
    if (navigator_)
        navigator_->go(key, std::move(schoolSlug));
}

QCoro::Task<> HomePage::_openAbsence(qint64 id) {
    QPointer<HomePage> self = this;
    const bool back = co_await openAbsencePage(this, session_, id);
    if (!self || !back) // dropped by going back to the first page: nothing reloads
        co_return;
    co_await loader_->reload();
}
