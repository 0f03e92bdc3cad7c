#include "learning/live.h"

#include "platform/config.h"
#include "platform/platform.h"
#include "records/learning.h"
#include "session/session.h"
#include "ui/calendar_export.h"
#include "ui/copy_link.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The service's statuses that change what a row shows; any other word is a
// class still to come.
const QString ended = u"ended"_s;
const QString cancelled = u"cancelled"_s;

Row _rowFor(const LiveClass& live) {
    Row row;
    row.icon = live.isLive() ? u"sensors"_s : u"videocam"_s;
    row.iconColor = live.isLive() ? Brand::red : Brand::blue;
    row.title = live.title;
    row.subtitles = {LiveTile::subtitleOf(live)};
    if (live.canJoin)
        return row; // the join button is the trailing part
    if (live.status == ended) {
        row.pillLabel = u"Ended"_s;
        row.pillTone = Tone::neutral;
    } else if (live.status == cancelled) {
        row.pillLabel = u"Cancelled"_s;
        row.pillTone = Tone::bad;
    } else {
        row.trailingText = relative(live.startsAt);
    }
    return row;
}

QPushButton* _joinButton(const LiveClass& live) {
    if (!live.canJoin)
        return nullptr;
    auto* button = new QPushButton(live.isLive() ? u"Join now"_s : u"Join"_s);
    button->setObjectName(u"join-live"_s);
    Brand::fillButton(button, live.isLive() ? Brand::Accent::live : Brand::Accent::blue);
    button->setIcon(Brand::icon(u"open_in_new"_s, Brand::onFill, 18));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The join button, and "Add to calendar" at the far right where it is offered
// and the class can be placed in a calendar.
QWidget* _trailing(const LiveClass& live, LiveTile::Calendar calendar) {
    QPushButton* join = _joinButton(live);
    const bool addable =
        calendar == LiveTile::Calendar::offered && live.status != ended && parseTime(live.startsAt);
    if (!addable)
        return join;
    auto* both = new QWidget;
    auto* row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (join)
        row->addWidget(join);
    row->addWidget(addToCalendarIconButton(u"live-add-to-calendar"_s));
    return both;
}

QList<QWidget*> _tiles(const QList<LiveClass>& classes) {
    QList<QWidget*> tiles;
    tiles.reserve(classes.size());
    for (const LiveClass& live : classes)
        tiles.append(new LiveTile(live, LiveTile::Calendar::offered));
    return tiles;
}

} // namespace

// --- LiveTile ---

LiveTile::LiveTile(LiveClass live, Calendar calendar, QWidget* parent)
    : RowWidget(_rowFor(live), _trailing(live, calendar), parent)
    , live_(std::move(live)) {
    setObjectName(u"live-tile"_s);
    if (auto* button = findChild<QPushButton*>(u"join-live"_s))
        connect(button, &QPushButton::clicked, this, [this] { joinLive(this, live_); });
    if (auto* button = findChild<QToolButton*>(u"live-add-to-calendar"_s))
        connect(button, &QToolButton::clicked, this,
                [this] { addLiveClassToCalendar(this, live_, liveRoomUrl(live_)); });
}

QString LiveTile::subtitleOf(const LiveClass& live) {
    QStringList items;
    items << when(live.startsAt);
    items << QString::number(live.durationMinutes) + u" min"_s;
    items << live.className;
    if (!live.host.isEmpty())
        items << u"with "_s + live.host;
    items.removeAll(QString());
    return items.join(u" · "_s);
}

// --- joining ---

QCoro::Task<> joinLive(QWidget* context, LiveClass live) {
    const QUrl address = liveRoomUrl(live);
    co_await openAddress(context, address);
}

// --- LivePage ---

LivePage::LivePage(Session* session, QString slug, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug)) {
    setObjectName(u"live-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* loader = new Loader([api = &session_->api(), slug = slug_] { return fetchLive(api, slug); },
                              [this](const LiveLists& lists, Loader::Reload reload) -> QWidget* {
                                  return _build(lists.upcoming, lists.recent, std::move(reload));
                              },
                              this);
    layout->addWidget(loader);
}

QWidget* LivePage::_build(const QList<LiveClass>& upcoming, const QList<LiveClass>& recent,
                          Loader::Reload reload) {
    auto* title = new PageTitle(u"Live classes"_s, u"Joining opens the class on "_s + Config::siteHost() +
                                                       u" in your browser."_s);
    auto* coming = new Section(u"Coming up"_s, _tiles(upcoming), u"No live classes booked."_s);
    coming->setObjectName(u"live-coming-up"_s);
    auto* past = new Section(u"Recent"_s, _tiles(recent), u"No past classes yet."_s);
    past->setObjectName(u"live-recent"_s);
    return new PageBody({title, coming, past}, 980, std::move(reload));
}
