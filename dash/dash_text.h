#pragma once
// Turning service values into the dashboards' display texts.

#include "ui/pill.h"

#include <QString>
#include <QTime>

#include <concepts>
#include <optional>

// A short text for a figure: 999, 1,234, 123K, 4.5M. Halves round away from zero.
QString compact(double number);
QString compactWhole(qint64 number);
template <std::integral T> QString compact(T number) {
    return compactWhole(qint64(number));
}

// A status word of the service as a pill's label and tone: "in_review" reads
// "In review"; "info_requested" reads "More info asked". Tones match whole
// words, case and all; anything unknown is neutral.
struct PillLook {
    QString label;
    Tone tone;
    friend bool operator==(const PillLook&, const PillLook&) = default;
};
PillLook statusPillLook(const QString& status);
// The pill itself.
Pill* statusPill(const QString& status, QWidget* parent = nullptr);

// "Good morning" (0-11 h), "Good afternoon" (12-16 h) or "Good evening" (17-23 h).
QString greeting(const QTime& localTime);
// The same for the present local time (currentTime()).
QString greeting();
