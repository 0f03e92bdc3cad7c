#pragma once
// The light watch behind the desktop notes, while the program runs and someone
// is signed in: the user record (for the unread count) at most once a minute,
// the home answer (live classes, work due) at most once every 10 minutes, and
// one timer set for the next moment already known. When the service cannot be
// reached it waits longer each time, quietly, up to a quarter of an hour.
//
// Nothing is told in a child's profile, nor after sign-out; a change of user
// forgets what was planned and takes the earlier user's notes off the screen.
//
//   auto* watch = new NotificationWatch(session);       // the host, once; a child of the session
//   NotificationWatch::of(session)->seeHome(answer);    // a page that read the home answer
//   connect(watch, &NotificationWatch::linkWanted, app, &OrlaviApp::open);

#include "notify/notes.h"
#include "notify/reminders.h"
#include "platform/app_link.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

class Notifier;
class NotificationPreferences;
class Session;
struct HomeAnswer;
struct HomeFeed;
struct Me;

// How often the watch asks; tests shorten it.
struct WatchTiming {
    std::chrono::milliseconds meEvery{std::chrono::minutes(1)};
    std::chrono::milliseconds homeEvery{std::chrono::minutes(10)};
    // After sign-in, the home page usually hands its answer over first.
    std::chrono::milliseconds firstHomeAfter{std::chrono::seconds(20)};
    std::chrono::milliseconds longestWait{std::chrono::minutes(15)};
};

class NotificationWatch : public QObject {
    Q_OBJECT
public:
    using Timing = WatchTiming;

    // Uses the notifier and the notification settings registered in Platform.
    explicit NotificationWatch(Session* session, Timing timing = {});
    ~NotificationWatch() override;

    // The watch of `session`, or null when the program runs without one.
    static NotificationWatch* of(const Session* session);

    // The home answer a page has read: planned from at once, and the watch's own
    // reading waits a full interval.
    void seeHome(const HomeAnswer& home);
    // The test page's last minutes (5, then 1) while its window is not active.
    void testTimeRunningOut(const QString& testTitle, int minutesLeft);

    const ReminderPlan& plan() const { return plan_; }
    // Calls to the service that failed in a row; each one doubles the wait.
    int failures() const { return failures_; }
    // How long the watch waits before it asks for the user record again.
    std::chrono::milliseconds meWait() const;

signals:
    // A note's action wants the window in front.
    void windowWanted();
    // ...and then this page of the program.
    void linkWanted(const AppLink& link);
    // "Join" could not open the browser with `room`.
    void browserRefused(const QUrl& room);

private:
    struct Target {
        std::optional<AppLink> link;
        QUrl room;
        QString item;
    };

    void _sessionChanged();
    void _settingsChanged();
    void _reset();
    void _start(const Me& me);
    void _schedulePolls();
    bool _wantsMe() const;
    bool _wantsHome() const;
    bool _allows(DesktopNote::Kind kind) const;
    QCoro::Task<> _pollMe();
    QCoro::Task<> _pollHome();
    QCoro::Task<> _seeFeed(HomeFeed feed, quint64 epoch);
    void _unreadIs(qint64 unread);
    QCoro::Task<> _tellAlerts(qint64 unread);
    void _looked();
    void _arm();
    void _fire();
    QCoro::Task<> _tell(Notes::Planned planned, QString item);
    QCoro::Task<> _openRoom(QUrl room);
    void _actionInvoked(quint32 id, const QString& key);
    void _noteClosed(quint32 id);
    void _closeAll();
    void _failed();

    Session* session_;
    Timing timing_;
    QPointer<Notifier> notifier_;
    QPointer<NotificationPreferences> preferences_;

    QString user_; // the user watched ("" when none); a child profile is never watched
    bool staff_ = false;
    bool parent_ = false;
    quint64 epoch_ = 0; // counts users, so an answer for an earlier one is dropped

    QTimer meTimer_;
    QTimer homeTimer_;
    QTimer reminderTimer_;
    bool meBusy_ = false;
    bool homeBusy_ = false;
    bool homeStale_ = false; // the last home answer could not be read
    int failures_ = 0;

    ReminderPlan plan_;
    QList<WatchedClass> childClasses_; // a parent's children's, as last read
    QElapsedTimer childrenReadAt_;
    qint64 seenUnread_ = 0; // the unread count at the last look
    qint64 toldUnread_ = 0; // the count the last alerts note told of
    bool alertsBusy_ = false;

    QHash<quint32, Target> notes_;     // the notes on show
    QHash<QString, quint32> itemNote_; // the note on show for each thing
};
