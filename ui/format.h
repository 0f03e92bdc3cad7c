#pragma once
// The short English texts that pages show for the service's time stamps and
// numbers. None of them fails: a missing or unreadable time gives "" so that the
// result can go straight into a label. "Now" is read through currentTime()
// (ui/now.h).

#include <QDateTime>
#include <QString>

#include <optional>

// An ISO 8601 date, or date and time ("T" or a space between them, optional
// fractions of a second, optional "Z" or numeric offset), as local time. A text
// without a zone is taken as local time already. Missing, empty or unreadable
// text gives nothing.
std::optional<QDateTime> parseTime(const std::optional<QString>& text);

// "just now", "now", "5 minutes ago", "in 2 hours", "365 days ago"; "" for nothing.
QString relative(const std::optional<QString>& text);

// "Tue 4 Mar, 3:05 pm", or "Tue 4 Mar" with time false; the year is added when
// it is not the current one ("Mon 4 Mar 2024, 12:07 am"); "" for nothing.
QString when(const std::optional<QString>& text, bool time = true);

// "3:05 pm", "12:07 am" (a 12-hour dial, no seconds).
QString clock(const QDateTime& t);

// At least two digits, zero-padded: 7 -> "07", 123 -> "123".
QString two(qint64 n);

// "4 Mar 2025": the date as written in the text, never moved into the local
// zone (calendar dates such as an invoice's due date); "" for nothing.
QString dayText(const std::optional<QString>& text);

// "January" .. "December" for 1 .. 12; "" outside that range.
QString monthName(int n);

// Short names, Monday first / January first: "Mon".."Sun", "Jan".."Dec".
QString shortDayName(int dayOfWeek); // 1 (Monday) .. 7 (Sunday)
QString shortMonthName(int month);   // 1 .. 12

// "512 B", "12 KB", "3.4 MB".
QString fileSize(qint64 bytes);
