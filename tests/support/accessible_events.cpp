/*
 * Records Qt accessibility events in the log that is alive and turns them into readable lines. The
 * constructor points heardBy at its own list and installs _hear(), a static function without a
 * `this`, which appends each event it accepts; told() later filters and words that list. As
 * heardBy is one pointer for the whole process, two logs must not overlap in time.
 */
#include "support/accessible_events.h"

#include <QAccessibleInterface>
#include <QObject>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace Qt::StringLiterals;

namespace {

QList<AccessibleEventLog::Heard>* heardBy = nullptr;

} // namespace

namespace {

// Qt raises no events while no assistive technology is there; the platform
// says when one is (offscreen: never), so the test says it for it.
QPlatformAccessibility* _platform() {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

} // namespace

AccessibleEventLog::AccessibleEventLog() {
    heardBy = &heard_;
    QAccessible::installUpdateHandler(&AccessibleEventLog::_hear);
    if (QPlatformAccessibility* platform = _platform()) {
        // Remembered so that the destructor can put back the state found here.
        wasActive_ = platform->isActive();
        platform->setActive(true);
    }
}

AccessibleEventLog::~AccessibleEventLog() {
    if (QPlatformAccessibility* platform = _platform())
        platform->setActive(wasActive_);
    QAccessible::installUpdateHandler(nullptr);
    heardBy = nullptr;
}

void AccessibleEventLog::_hear(QAccessibleEvent* event) {
    if (!heardBy)
        return;
    const QAccessible::Event type = event->type();
    // Only what can be read back safely: an object being destroyed has no interface to ask.
    if (type != QAccessible::ObjectShow && type != QAccessible::ObjectHide &&
        type != QAccessible::NameChanged && type != QAccessible::ValueChanged && type != QAccessible::Alert)
        return;
    QAccessibleInterface* iface = event->accessibleInterface();
    // Role and name keep these defaults when no valid interface answers; told() then skips the
    // entry, while all() still returns it.
    Heard heard{type, QAccessible::NoRole, {}, event->object() ? event->object()->objectName() : QString()};
    if (iface && iface->isValid()) {
        heard.role = iface->role();
        heard.name = iface->text(QAccessible::Name);
    }
    heardBy->append(heard);
}

QStringList AccessibleEventLog::told() const {
    QStringList lines;
    for (const Heard& heard : heard_) {
        QString role;
        if (heard.role == QAccessible::Notification)
            role = u"notification"_s;
        else if (heard.role == QAccessible::StatusBar)
            role = u"status bar"_s;
        else
            continue;
        QString what;
        switch (heard.type) {
        case QAccessible::ObjectShow:
            what = u"shown"_s;
            break;
        case QAccessible::ObjectHide:
            what = u"hidden"_s;
            break;
        case QAccessible::NameChanged:
            what = u"renamed"_s;
            break;
        default:
            // ValueChanged and Alert end up here, with their number in hexadecimal: Alert, value
            // 2, gives "event 2".
            what = u"event %1"_s.arg(int(heard.type), 0, 16);
            break;
        }
        // The three-argument arg() fills all places in one pass, so a "%1" inside a name is not
        // substituted again.
        lines << u"%1 %2: %3"_s.arg(what, role, heard.name);
    }
    return lines;
}
