/*
 * Turns session changes, polls and page reports into desktop notes. The user record goes from
 * _pollMe to _unreadIs and _tellAlerts; home answers, polled or handed to seeHome, go through
 * _seeFeed into plan_, from which _arm and _fire time the reminders. Both paths end in _tell,
 * which keeps notes_ and itemNote_ in step so that one thing has one note. They share failures_,
 * and _allows checks the settings before anything is told. Coroutines that touch the watch's state
 * compare epoch_ after waiting, because _reset may have run for another user meanwhile.
 */
#include "notify/watch.h"

#include "api/api_exception.h"
#include "api/saturating.h"
#include "notify/feeds.h"
#include "platform/notification_settings.h"
#include "platform/notifier.h"
#include "platform/platform.h"
#include "records/shell.h"
#include "session/session.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The fixed item key of the alerts note: a newer alerts note replaces the one on show, and
// _actionInvoked recognises it by this key.
const QString alertsItem = u"alerts"_s;

// Platform staff and the people who run a school: their queues are alerts already.
bool _isStaff(const Me& me) {
    if (!me.platformPermissions.isEmpty())
        return true;
    return std::any_of(me.institutions.cbegin(), me.institutions.cend(),
                       [](const Institution& i) { return i.permissions.contains(u"inst.dashboard"_s); });
}

QDateTime _now() {
    return QDateTime::currentDateTimeUtc();
}

} // namespace

NotificationWatch::NotificationWatch(Session* session, Timing timing)
    : QObject(session)
    , session_(session)
    , timing_(timing)
    , notifier_(Platform::notifier())
    , preferences_(Platform::notificationPreferences()) {
    setObjectName(u"notification-watch"_s);
    // Single shot, so a slow answer cannot make polls pile up: the next wait is started only after
    // the current poll has ended or put itself off.
    for (QTimer* timer : {&meTimer_, &homeTimer_, &reminderTimer_})
        timer->setSingleShot(true);
    reminderTimer_.setTimerType(Qt::PreciseTimer);
    connect(&meTimer_, &QTimer::timeout, this, [this] { _pollMe(); });
    connect(&homeTimer_, &QTimer::timeout, this, [this] { _pollHome(); });
    connect(&reminderTimer_, &QTimer::timeout, this, &NotificationWatch::_fire);
    connect(session_, &Session::changed, this, &NotificationWatch::_sessionChanged);
    if (preferences_)
        connect(preferences_, &NotificationPreferences::changed, this, &NotificationWatch::_settingsChanged);
    if (notifier_) {
        connect(notifier_, &Notifier::actionInvoked, this, &NotificationWatch::_actionInvoked);
        connect(notifier_, &Notifier::closed, this, &NotificationWatch::_noteClosed);
    }
    // Called last, once the connections stand, because the session may already be signed in and
    // would then send no change to start from.
    _sessionChanged();
}

NotificationWatch::~NotificationWatch() {
    _closeAll();
}

NotificationWatch* NotificationWatch::of(const Session* session) {
    return session ? session->findChild<NotificationWatch*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// --- who is watched ---

void NotificationWatch::_sessionChanged() {
    const Me me = Me::of(*session_);
    const bool signedIn = session_->me() != nullptr; // none while signed out or a code is awaited
    const bool child = signedIn && me.actingChildProfile;
    if (child && preferences_)
        preferences_->noteChildProfileHere();
    // A child profile counts as nobody, so switching into one runs the same reset as a sign-out,
    // and switching back starts afresh.
    const QString user = signedIn && !child ? me.id : QString();
    if (user != user_) {
        _reset();
        user_ = user;
        if (!user_.isEmpty())
            _start(me);
        return;
    }
    // The same user again: the change may be a new unread count, including the one _pollMe has
    // just stored with setUnread().
    if (!user_.isEmpty())
        _unreadIs(me.unread);
}

void NotificationWatch::_reset() {
    // Coroutines still waiting hold the old number and give up when they resume. That is also why
    // the busy flags are cleared here: those coroutines return without doing so.
    ++epoch_;
    meTimer_.stop();
    homeTimer_.stop();
    reminderTimer_.stop();
    meBusy_ = homeBusy_ = alertsBusy_ = homeStale_ = false;
    failures_ = 0;
    plan_.clear();
    childClasses_.clear();
    childrenReadAt_.invalidate();
    seenUnread_ = toldUnread_ = 0;
    // The next person at the computer does not see the last one's notes.
    _closeAll();
}

void NotificationWatch::_start(const Me& me) {
    staff_ = _isStaff(me);
    parent_ = me.personalPermissions.contains(u"guardian.children"_s);
    // What was unread at sign-in is the baseline and is not announced. With 4 unread at the start,
    // the first note comes when a count above 4 is seen.
    seenUnread_ = toldUnread_ = me.unread;
    if (_wantsMe())
        meTimer_.start(timing_.meEvery);
    if (_wantsHome())
        homeTimer_.start(timing_.firstHomeAfter);
}

void NotificationWatch::_settingsChanged() {
    if (preferences_ && !preferences_->current().enabled)
        _closeAll();
    _schedulePolls();
}

// Brings the timers in line with the settings. A timer already running keeps its time, so changing
// settings repeatedly does not postpone a poll, and a poll under way is left to start its own
// timer.
void NotificationWatch::_schedulePolls() {
    if (user_.isEmpty())
        return;
    if (!_wantsMe())
        meTimer_.stop();
    else if (!meTimer_.isActive() && !meBusy_)
        meTimer_.start(meWait());
    if (!_wantsHome())
        homeTimer_.stop();
    else if (!homeTimer_.isActive() && !homeBusy_)
        homeTimer_.start(timing_.firstHomeAfter);
}

bool NotificationWatch::_allows(DesktopNote::Kind kind) const {
    if (user_.isEmpty() || !preferences_)
        return false;
    const NotificationSettings& s = preferences_->current();
    if (!s.enabled)
        return false;
    switch (kind) {
    case DesktopNote::Kind::liveClass:
        return s.liveClasses;
    case DesktopNote::Kind::alerts:
        return s.alerts;
    case DesktopNote::Kind::workDue:
        return s.workDue;
    case DesktopNote::Kind::testTime:
        return s.testWarnings;
    }
    return false;
}

bool NotificationWatch::_wantsMe() const {
    return _allows(DesktopNote::Kind::alerts);
}

bool NotificationWatch::_wantsHome() const {
    return !staff_ && (_allows(DesktopNote::Kind::liveClass) || _allows(DesktopNote::Kind::workDue));
}

std::chrono::milliseconds NotificationWatch::meWait() const {
    // Doubles once per failure in a row, up to the limit. With the default timing, 0 failures give
    // 1 minute, 3 give 8, and 4 would give 16 but are cut to 15. The loop stops at the limit, so a
    // long outage cannot overflow the value.
    std::chrono::milliseconds wait = timing_.meEvery;
    for (int i = 0; i < failures_ && wait < timing_.longestWait; ++i)
        wait *= 2;
    return std::min(wait, timing_.longestWait);
}

void NotificationWatch::_failed() {
    ++failures_;
}

// --- the user record: the unread count ---

QCoro::Task<> NotificationWatch::_pollMe() {
    if (meBusy_ || !_wantsMe())
        co_return;
    meBusy_ = true;
    const quint64 epoch = epoch_;
    QPointer<NotificationWatch> self = this;
    std::optional<Me> me;
    try {
        me = co_await readMe(&session_->api());
    } catch (const std::exception&) {
        // Unreachable, failing or answering nonsense: asked again later, quietly.
    }
    // The watch may have been destroyed during the wait, so `self` is tested before any member is
    // read. After a reset, meBusy_ may already belong to the next user's poll and must not be
    // cleared here.
    if (!self || epoch != epoch_)
        co_return;
    meBusy_ = false;
    if (!me) {
        _failed();
    } else {
        const bool wasDown = failures_ > 0;
        failures_ = 0;
        if (me->id == user_) {
            if (me->unread != Me::of(*session_).unread)
                session_->setUnread(me->unread); // the badges follow; _unreadIs hears it
            else
                _unreadIs(me->unread);
        }
        // The first answer after an outage fetches the overdue home answer at once instead of
        // leaving it to homeTimer_.
        if (wasDown && homeStale_ && _wantsHome() && !homeBusy_)
            _pollHome();
    }
    if (_wantsMe() && !meTimer_.isActive())
        meTimer_.start(meWait());
}

void NotificationWatch::_unreadIs(qint64 unread) {
    // A lower count moves both marks down, so later arrivals are counted from there. With 3 seen
    // and 5 told, a count of 4 sets both to 4 and shows nothing; a following 6 is told as 2 new.
    if (unread < seenUnread_ || unread < toldUnread_) {
        // Read here or elsewhere: a look at the alerts.
        seenUnread_ = toldUnread_ = unread;
        if (unread == 0)
            if (const quint32 id = itemNote_.value(alertsItem); id && notifier_)
                notifier_->close(id);
    }
    // Compared with the told count, not the seen one, so an unchanged count does not bring the
    // same note back at each poll.
    if (unread > toldUnread_ && _allows(DesktopNote::Kind::alerts))
        _tellAlerts(unread);
}

QCoro::Task<> NotificationWatch::_tellAlerts(qint64 unread) {
    if (alertsBusy_)
        co_return;
    alertsBusy_ = true;
    const quint64 epoch = epoch_;
    QPointer<NotificationWatch> self = this;
    std::optional<Notes::NewestAlert> newest;
    bool read = false;
    try {
        newest = co_await readNewestUnread(&session_->api());
        read = true;
    } catch (const std::exception&) {
    }
    if (!self || epoch != epoch_)
        co_return;
    alertsBusy_ = false;
    if (!read) {
        _failed(); // told with the next answer that reaches the service
        co_return;
    }
    // An action on the alerts note during the wait runs _looked(), which may have raised
    // toldUnread_ to this count already.
    if (unread <= toldUnread_)
        co_return;
    // Counted as told either way: with no unread alert among the newest, there is
    // nothing to say, and asking again at every look would only cost requests.
    toldUnread_ = unread;
    if (!newest)
        co_return;
    const bool texts = preferences_ && preferences_->current().showsAlertTexts();
    // The number is counted from the last look, not the last note. With 2 seen, a count of 5 is
    // told as 3 new; if it then rises to 6 with no look between, the replacing note says 4.
    co_await _tell(Notes::forAlerts(*newest, Saturating::sub(unread, seenUnread_), texts), alertsItem);
}

void NotificationWatch::_looked() {
    const qint64 unread = Me::of(*session_).unread;
    seenUnread_ = toldUnread_ = unread;
}

// --- the home answer: live classes and work due ---

QCoro::Task<> NotificationWatch::_pollHome() {
    if (homeBusy_ || !_wantsHome())
        co_return;
    // During an outage only the user record is asked for, so the two polls do not both push up
    // failures_. If alerts are switched off there is no such poll, and this one goes on trying by
    // itself.
    if (failures_ > 0 && _wantsMe()) {
        // The user record's calls find out when the service is back, and bring this one along.
        homeStale_ = true;
        homeTimer_.start(timing_.homeEvery);
        co_return;
    }
    homeBusy_ = true;
    const quint64 epoch = epoch_;
    QPointer<NotificationWatch> self = this;
    std::optional<HomeFeed> feed;
    try {
        feed = co_await readHome(&session_->api());
    } catch (const std::exception&) {
    }
    if (!self || epoch != epoch_)
        co_return;
    if (!feed) {
        homeBusy_ = false;
        homeStale_ = true;
        _failed();
        homeTimer_.start(timing_.homeEvery);
        co_return;
    }
    // homeBusy_ stays set until the children's pages are read too, so _schedulePolls does not
    // start another home poll in between.
    co_await _seeFeed(*feed, epoch);
    if (!self || epoch != epoch_)
        co_return;
    homeBusy_ = false;
    homeTimer_.start(timing_.homeEvery);
}

QCoro::Task<> NotificationWatch::_seeFeed(HomeFeed feed, quint64 epoch) {
    QPointer<NotificationWatch> self = this;
    Upcoming upcoming = feed.upcoming;
    bool complete = true;
    // The children's pages are read at the home answer's pace at most, however
    // often the home page is shown.
    const bool childrenDue =
        !childrenReadAt_.isValid() || childrenReadAt_.hasExpired(timing_.homeEvery.count());
    if (parent_ && _allows(DesktopNote::Kind::liveClass) && childrenDue && !feed.children.isEmpty()) {
        // Started before the first wait, so a second home answer arriving meanwhile does not read
        // the same pages again.
        childrenReadAt_.start();
        QList<WatchedClass> children;
        for (const auto& [id, name] : feed.children) {
            try {
                const QList<WatchedClass> classes = co_await readChildClasses(&session_->api(), id, name);
                if (!self || epoch != epoch_)
                    co_return;
                children += classes;
            } catch (const std::exception&) {
                if (!self || epoch != epoch_)
                    co_return;
                // One child's failure does not stop the others from being read; it only marks this
                // round as incomplete.
                complete = false;
            }
        }
        childClasses_ = children;
    }
    // Runs even when the children's pages were not due, using the classes kept from the last
    // reading. Classes are matched by live.id, so one that is also in the home answer is planned
    // once.
    if (parent_)
        for (const WatchedClass& watched : std::as_const(childClasses_))
            if (std::none_of(upcoming.classes.cbegin(), upcoming.classes.cend(),
                             [&](const WatchedClass& c) { return c.live.id == watched.live.id; }))
                upcoming.classes.append(watched);
    if (!complete) {
        _failed();
        // Makes the children's pages due again at the next home answer, without waiting out the
        // interval.
        childrenReadAt_.invalidate();
    } else {
        homeStale_ = false;
    }
    plan_.update(upcoming, _now());
    _arm();
}

// --- reminders ---

void NotificationWatch::_arm() {
    reminderTimer_.stop();
    const std::optional<QDateTime> next = plan_.next();
    if (!next)
        return;
    // Checked at least hourly, so a clock put right or a long sleep is caught up.
    const qint64 wait = std::clamp<qint64>(_now().msecsTo(*next), 0, 3'600'000);
    // A moment already past gives 0 and fires at once. One that is 5 hours off gives a first wait
    // of 1 hour, after which _fire arms the timer again. The upper bound also keeps the value
    // within int.
    reminderTimer_.start(int(wait));
}

void NotificationWatch::_fire() {
    const QDateTime now = _now();
    // The notes are started without waiting for them. _tell takes its arguments by value because
    // it may resume after these reminders are gone.
    for (const Reminder& r : plan_.takeDue(now)) {
        if (r.isClass() && _allows(DesktopNote::Kind::liveClass))
            _tell(Notes::forClass(r, now), r.item);
        else if (!r.isClass() && _allows(DesktopNote::Kind::workDue))
            _tell(Notes::forWork(r, now), r.item);
    }
    _arm();
}

void NotificationWatch::seeHome(const HomeAnswer& home) {
    if (user_.isEmpty() || !_wantsHome())
        return;
    // As good as the watch's own reading: the next one is due a full interval later.
    homeTimer_.start(timing_.homeEvery);
    _seeFeed(homeFeedOf(home), epoch_);
}

void NotificationWatch::testTimeRunningOut(const QString& testTitle, int minutesLeft) {
    if (!_allows(DesktopNote::Kind::testTime))
        return;
    _tell(Notes::forTest(testTitle, minutesLeft), u"test:"_s + testTitle);
}

// --- notes on show ---

QCoro::Task<> NotificationWatch::_tell(Notes::Planned planned, QString item) {
    if (!notifier_)
        co_return;
    QPointer<NotificationWatch> self = this;
    QPointer<Notifier> notifier = notifier_;
    const quint64 epoch = epoch_;
    // The id is 0 when this item has no note on show.
    planned.note.replaces = itemNote_.value(item);
    const quint32 id = co_await notifier->show(planned.note);
    if (!self || !notifier)
        co_return;
    if (epoch != epoch_) {
        // Signed out (or another user) while it went out: it comes off again.
        if (id)
            notifier->close(id);
        co_return;
    }
    if (!id)
        co_return;
    // If the notifier gave the replacing note a new id, the old entry goes, so that notes_ holds
    // one entry per item.
    if (const quint32 old = itemNote_.value(item); old && old != id)
        notes_.remove(old);
    notes_.insert(id, {planned.link, planned.room, item});
    itemNote_.insert(item, id);
}

void NotificationWatch::_actionInvoked(quint32 id, const QString& key) {
    const auto found = notes_.constFind(id);
    if (found == notes_.constEnd())
        return;
    // Copied, because the signals and close() below may lead to changes in notes_ that would
    // invalidate `found`.
    const Target target = *found;
    if (target.item == alertsItem)
        _looked();
    if (key == Notes::join && target.room.isValid()) {
        _openRoom(target.room);
    } else {
        emit windowWanted();
        if (key != Notes::show && target.link)
            emit linkWanted(*target.link);
    }
    if (notifier_)
        notifier_->close(id);
}

QCoro::Task<> NotificationWatch::_openRoom(QUrl room) {
    QPointer<NotificationWatch> self = this;
    UrlOpener* opener = Platform::urlOpener();
    bool opened = false;
    if (opener) {
        QCoro::Task<bool> opening = opener->open(room);
        opened = co_await std::move(opening);
    }
    if (self && !opened)
        emit browserRefused(room);
}

void NotificationWatch::_noteClosed(quint32 id) {
    const auto found = notes_.constFind(id);
    if (found == notes_.constEnd())
        return;
    // The item may already point to a newer note that replaced this one; that entry must stay.
    if (itemNote_.value(found->item) == id)
        itemNote_.remove(found->item);
    notes_.erase(found);
}

void NotificationWatch::_closeAll() {
    // The tables are emptied before the notes are closed, so a closed() signal sent from within
    // close() finds no entry and changes nothing during the loop.
    const QList<quint32> ids = notes_.keys();
    notes_.clear();
    itemNote_.clear();
    if (notifier_)
        for (const quint32 id : ids)
            notifier_->close(id);
}
