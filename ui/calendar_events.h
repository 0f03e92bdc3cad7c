#pragma once
// The app's records as events for the user's own calendar program, and the
// names of the files that hold them. The records are read here; the file
// itself is made in documents/ (calendarFile).
//
//   const auto event = liveClassEvent(live, liveRoomUrl(live));
//   const QString name = liveClassFileName(live);   // "Mathematics live class 2027-01-05.ics"

#include "documents/calendar_file.h"
#include "records/exams.h"
#include "records/learning.h"
#include "records/shapes.h"
#include "records/work.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A live class from its start for its planned length ("Live class: <title>"),
// marked cancelled when it is. Nothing without a readable start.
std::optional<CalendarEvent> liveClassEvent(const LiveClass& live, const QUrl& room);

// An assignment's deadline ("Due: <title>"): a moment at its due time, or the
// whole day when the service gives a date alone. Nothing without a deadline.
std::optional<CalendarEvent> deadlineEvent(const Assignment& assignment, const QString& slug,
                                           const QString& schoolName);

// A test's window ("Test: <title>"), from its opening to its closing; a moment
// when only one of them is known. Nothing without either.
std::optional<CalendarEvent> examWindowEvent(const Exam& exam, const QString& slug,
                                             const QString& schoolName);

// An entry of the school's calendar. Its times are clock texts ("09:00"):
// placed on the clock of `timeZone` when the service named one, else floating.
// An entry without a time, or with one that cannot be read, is a day event
// (over several days when it has an `end`). Nothing without a readable date.
std::optional<CalendarEvent> calendarEntryEvent(const CalendarEntry& entry, const QString& slug,
                                                const QString& schoolName, const QString& timeZone);

// The events of every entry that can be placed, in the answer's order.
QList<CalendarEvent> calendarMonthEvents(const QList<CalendarEntry>& entries, const QString& slug,
                                         const QString& schoolName, const QString& timeZone);

// File names, before cleaning: what the file holds and its local date.
QString liveClassFileName(const LiveClass& live);       // "Mathematics live class 2027-01-05.ics"
QString deadlineFileName(const Assignment& assignment); // "Essay due 2027-01-05.ics"
QString examWindowFileName(const Exam& exam);           // "Algebra test 2027-01-05.ics"
QString calendarMonthFileName(const QDate& month);      // "Calendar January 2027.ics"
