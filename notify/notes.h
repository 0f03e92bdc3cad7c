#pragma once
// What each desktop note says and where its actions lead.
//
//   "join"     opens the class's room in the browser, as the page's "Join now" does
//   "open"     brings the window forward at the note's page (the alerts, the assignment)
//   "show"     brings the window forward as it is (the test)
//   "default"  a click on the note itself: as "open"

#include "notify/reminders.h"
#include "platform/app_link.h"
#include "platform/notifier.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace Notes {

inline const QString join = QStringLiteral("join");
inline const QString open = QStringLiteral("open");
inline const QString show = QStringLiteral("show");
inline const QString click = QStringLiteral("default");

// A note, and what its actions do.
struct Planned {
    DesktopNote note;
    std::optional<AppLink> link; // where "open" and a click lead; none: the window as it is
    QUrl room;                   // the live class's room, for "join"
};

// The newest of the alerts that came since the last look.
struct NewestAlert {
    QString title;
    QString body;
};

// A class's reminder as `now` finds it ("Live class in 5 minutes").
Planned forClass(const Reminder& reminder, const QDateTime& now);
// Work due ("Work due in 24 hours").
Planned forWork(const Reminder& reminder, const QDateTime& now);
// `count` new alerts, `newest` the latest of them; with texts off, only
// "You have new alerts".
Planned forAlerts(const NewestAlert& newest, qint64 count, bool showTexts);
// The test `title` has `minutesLeft` minutes to go.
Planned forTest(const QString& title, int minutesLeft);

} // namespace Notes
