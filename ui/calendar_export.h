#pragma once
// "Add to calendar" and "Export month": a live class, a deadline, a test's
// window or a month of the school's calendar written as an iCalendar file
// into Downloads (through saveFile: never over another file, under a partial
// name until complete), told with "Open" and "Show in folder", and opened with
// the system's program for calendar files.
//
//   offerDeadline(this, session_, slug_, assignment);   // the title bar's button, when there is a deadline
//   addLiveClassToCalendar(this, live, liveRoomUrl(live));

#include "records/exams.h"
#include "records/learning.h"
#include "records/shapes.h"
#include "records/work.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

class QAbstractButton;
class QPushButton;
class QToolButton;
class QWidget;
class Session;

// The "Add to calendar" button of a page, with its calendar icon.
QPushButton* addToCalendarButton(const QString& objectName);
// The compact one of a row: the icon alone, its name in the tooltip and for
// screen readers.
QToolButton* addToCalendarIconButton(const QString& objectName);
// "Export month" at the calendar's title; disabled for a month with nothing on it.
QPushButton* exportMonthButton(bool anything);

QCoro::Task<> addLiveClassToCalendar(QWidget* context, LiveClass live, QUrl room);
QCoro::Task<> addDeadlineToCalendar(QWidget* context, Session* session, QString slug, Assignment assignment);
QCoro::Task<> addExamToCalendar(QWidget* context, Session* session, QString slug, Exam exam);
// Every entry of the month as given; clock times on `timeZone`'s clock when it
// is not empty.
QCoro::Task<> exportCalendarMonth(QWidget* context, Session* session, QString slug, QDate month,
                                  QList<CalendarEntry> entries, QString timeZone);

// "Add to calendar" in the title bar of `page` (a page on the page stack) for
// its assignment's deadline or its test's window; no button when there is
// nothing to add. Called again after a reload, it replaces the button.
// objectNames "assignment-add-to-calendar" and "exam-add-to-calendar".
void offerDeadline(QWidget* page, Session* session, QString slug, Assignment assignment);
void offerExamWindow(QWidget* page, Session* session, QString slug, Exam exam);
