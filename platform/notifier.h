#pragma once
// Desktop notifications: the host registers the desktop's own notifier (the
// notification server of the session, or the tray's message where there is
// none); tests register one of their own. The program says what to show; the
// notifier decides how its desktop shows it.
//
//   DesktopNote note{DesktopNote::Kind::alerts, u"Marks released"_s, {}, {{u"open"_s, u"Open"_s}}};
//   note.replaces = shownId;                         // takes the place of a note still on show
//   const quint32 id = co_await notifier->show(note);   // 0: it could not be shown
//   connect(notifier, &Notifier::actionInvoked, this, [](quint32 id, QString key) { ... });

#include "orlavi_export.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

struct DesktopNote {
    // What the note is about; the notifier picks its icon from it.
    enum class Kind { liveClass, alerts, workDue, testTime };

    struct Action {
        QString key;   // handed back by actionInvoked; "default" is a click on the note itself
        QString label; // the button's text
        bool operator==(const Action&) const = default;
    };

    Kind kind = Kind::alerts;
    // Plain text, service texts among them: the notifier escapes them where its
    // desktop reads markup.
    QString title;
    QString body;
    QList<Action> actions;
    // The id of a note on show that this one replaces (0: a note of its own).
    quint32 replaces = 0;

    bool operator==(const DesktopNote&) const = default;
};

class ORLAVI_EXPORT Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows `note`; answers its id (the `replaces` id when that note was still
    // on show), or 0 when the desktop could not show it anywhere.
    virtual QCoro::Task<quint32> show(DesktopNote note) = 0;
    // Takes a note off the screen; an id that is gone already is ignored.
    virtual void close(quint32 id) = 0;
    // Whether the desktop has a tray, where the program can stay with its window closed.
    virtual bool hasTray() const { return false; }

signals:
    // The user chose the action `key` of the note `id`.
    void actionInvoked(quint32 id, const QString& key);
    // The note is gone: dismissed, expired, or closed by the program.
    void closed(quint32 id);
};
