/*
 * Takes a record from a button to a saved calendar file. The offer functions put a button in a
 * page's title bar when the record yields an event, and a click starts the matching coroutine.
 * That one builds the event afresh, now with the school's name, and passes it with a file name to
 * _save, which leaves the writing to saveFile. Live classes and whole months have no offer
 * function here: their callers place the button and start the coroutine themselves.
 */
#include "ui/calendar_export.h"

#include "documents/calendar_file.h"
#include "platform/config.h"
#include "records/shell.h"
#include "session/session.h"
#include "ui/calendar_events.h"
#include "ui/downloads.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString addText = u"Add to calendar"_s;
const QString addIcon = u"event_available"_s;

// Only an approved school among the user's own institutions gives a name. Without a session or a
// match the name is empty, and the event's text then has no school line.
QString _schoolName(Session* session, const QString& slug) {
    if (!session)
        return {};
    for (const Institution& school : Me::of(*session).institutions)
        if (school.type == u"school"_s && school.status == u"approved"_s && school.slug == slug)
            return school.name;
    return {};
}

QCoro::Task<> _save(QWidget* context, QString name, QList<CalendarEvent> events) {
    const QString host = Config::siteHost();
    // `make` holds its own copies of the events and the host, so it depends on nothing in this
    // frame whenever saveFile runs it.
    std::function<QByteArray()> make = [events, host] { return calendarFile(events, host); };
    co_await saveFile(context, std::move(name), std::move(make));
}

void _offer(QWidget* page, const QString& objectName, std::function<void(QWidget*)> add) {
    PageStack* stack = PageStack::of(page);
    if (!stack)
        return;
    // An empty `add` means there is nothing to offer: the place is cleared, so that a button from
    // before a reload does not stay.
    if (!add) {
        stack->setTrailing(page, nullptr);
        return;
    }
    QPushButton* button = addToCalendarButton(objectName);
    QPointer<QWidget> target = page;
    // `page` is the context object, so Qt drops the connection when the page is destroyed, whoever
    // owns the button.
    QObject::connect(button, &QPushButton::clicked, page, [target, add] {
        if (target)
            add(target);
    });
    stack->setTrailing(page, button);
}

} // namespace

QPushButton* addToCalendarButton(const QString& objectName) {
    auto* button = new QPushButton(addText);
    button->setObjectName(objectName);
    button->setIcon(Brand::icon(addIcon, Brand::blue, 18));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QToolButton* addToCalendarIconButton(const QString& objectName) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(Brand::icon(addIcon, Brand::blue, 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(36, 36);
    button->setAutoRaise(true);
    // A QToolButton takes the focus by Tab alone unless told otherwise; with this a click gives it
    // too.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolTip(addText);
    button->setAccessibleName(addText);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* exportMonthButton(bool anything) {
    auto* button = new QPushButton(u"Export month"_s);
    button->setObjectName(u"calendar-export-month"_s);
    button->setIcon(Brand::icon(u"download"_s, anything ? Brand::blue : Brand::muted, 18));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    // Icon colour, enabled state and tooltip are all set once from `anything`; when it changes,
    // make a new button or set all three again.
    button->setEnabled(anything);
    button->setToolTip(anything ? u"Save this month's entries as a calendar file"_s
                                : u"Nothing on the calendar this month"_s);
    return button;
}

QCoro::Task<> addLiveClassToCalendar(QWidget* context, LiveClass live, QUrl room) {
    const auto event = liveClassEvent(live, room);
    // Ends with no file and no notice, so a caller should show its button only for a class whose
    // start can be read.
    if (!event)
        co_return;
    QList<CalendarEvent> events{*event};
    co_await _save(context, liveClassFileName(live), std::move(events));
}

QCoro::Task<> addDeadlineToCalendar(QWidget* context, Session* session, QString slug, Assignment assignment) {
    const auto event = deadlineEvent(assignment, slug, _schoolName(session, slug));
    if (!event)
        co_return;
    QList<CalendarEvent> events{*event};
    co_await _save(context, deadlineFileName(assignment), std::move(events));
}

QCoro::Task<> addExamToCalendar(QWidget* context, Session* session, QString slug, Exam exam) {
    const auto event = examWindowEvent(exam, slug, _schoolName(session, slug));
    if (!event)
        co_return;
    QList<CalendarEvent> events{*event};
    co_await _save(context, examWindowFileName(exam), std::move(events));
}

QCoro::Task<> exportCalendarMonth(QWidget* context, Session* session, QString slug, QDate month,
                                  QList<CalendarEntry> entries, QString timeZone) {
    // `month` only names the file: the entries are not filtered by it, and an empty list goes on
    // to _save as well.
    QList<CalendarEvent> events = calendarMonthEvents(entries, slug, _schoolName(session, slug), timeZone);
    co_await _save(context, calendarMonthFileName(month), std::move(events));
}

void offerDeadline(QWidget* page, Session* session, QString slug, Assignment assignment) {
    std::function<void(QWidget*)> add;
    // This trial event only tells whether there is a deadline, so it needs no school name; the
    // name is looked up at the click.
    if (deadlineEvent(assignment, slug, {}))
        add = [session, slug, assignment](QWidget* target) {
            // The task is not awaited: a QCoro task starts at once and runs on after its handle is
            // dropped. `session` is held as a plain pointer, so it must be null or outlive the
            // button.
            addDeadlineToCalendar(target, session, slug, assignment);
        };
    _offer(page, u"assignment-add-to-calendar"_s, std::move(add));
}

void offerExamWindow(QWidget* page, Session* session, QString slug, Exam exam) {
    std::function<void(QWidget*)> add;
    // The trial fails only when neither the opening nor the closing can be read; the title bar
    // then has no button.
    if (examWindowEvent(exam, slug, {}))
        add = [session, slug, exam](QWidget* target) { addExamToCalendar(target, session, slug, exam); };
    _offer(page, u"exam-add-to-calendar"_s, std::move(add));
}
