#pragma once
// What the program tells screen readers, heard inside the test's own process:
// the accessibility events Qt raises while this lives (in place of the bridge
// to the desktop's accessibility bus).
//
//   AccessibleEventLog heard;
//   toast(&window, u"Saved."_s);
//   QCOMPARE(heard.told(), QStringList{u"shown notification: Saved."_s});

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class AccessibleEventLog {
public:
    struct Heard {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
        QString objectName;
    };

    AccessibleEventLog();
    ~AccessibleEventLog();
    AccessibleEventLog(const AccessibleEventLog&) = delete;
    AccessibleEventLog& operator=(const AccessibleEventLog&) = delete;

    const QList<Heard>& all() const { return heard_; }
    // The events of objects in the notification and status bar roles, one line
    // each: "shown notification: Saved.", "renamed status bar: Loaded".
    QStringList told() const;
    void clear() { heard_.clear(); }

private:
    static void _hear(QAccessibleEvent* event);
    QList<Heard> heard_;
    bool wasActive_ = false;
};
