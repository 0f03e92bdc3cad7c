/*
 * Formats figures, greetings and status words for display. Both figure paths use the same steps:
 * whole millions from 10,000,000, millions with one decimal from 1,000,000, whole thousands from
 * 100,000 and grouped digits below that. Integers go through unsigned arithmetic and fractions
 * through floating point, so a change to a threshold has to be made in both.
 */
#include "dash/dash_text.h"

#include "ui/now.h"

#include <QDateTime>
#include <QHash>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// 1234567 -> "1,234,567".
QString _grouped(quint64 magnitude) {
    QString digits = QString::number(magnitude);
    // Working from the right keeps the remaining positions valid: 1234567 becomes 1234,567 and
    // then 1,234,567. Stopping at 0 keeps 123 from getting a leading comma.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

// Adding half a unit before the integer division rounds halves up: 1,250,000 gives 1,300,000 /
// 100,000 = 13 tenths, so "1.3M".
QString _compactMagnitude(quint64 a) {
    if (a >= 10'000'000)
        return QString::number((a + 500'000) / 1'000'000) + u'M';
    if (a >= 1'000'000) {
        const quint64 tenths = (a + 50'000) / 100'000;
        return u"%1.%2M"_s.arg(tenths / 10).arg(tenths % 10);
    }
    if (a >= 100'000)
        return QString::number((a + 500) / 1000) + u'K';
    return _grouped(a);
}

} // namespace

QString compactWhole(qint64 number) {
    // The magnitude in unsigned arithmetic, so the most negative value has one too.
    const quint64 a = number < 0 ? quint64(0) - quint64(number) : quint64(number);
    const QString text = _compactMagnitude(a);
    return number < 0 ? u'-' + text : text;
}

QString compact(double number) {
    if (!std::isfinite(number))
        return u"–"_s;
    constexpr double wholeLimit = 9.0e18;
    // Figures this large are pinned to the ends of the qint64 range, so 1e30 reads like the
    // largest whole number.
    if (std::fabs(number) >= wholeLimit)
        return compactWhole(number < 0 ? std::numeric_limits<qint64>::min()
                                       : std::numeric_limits<qint64>::max());
    const double a = std::fabs(number);
    // The sign is kept apart so that rounding works on the magnitude: -1,250,000 reads "-1.3M",
    // mirroring the positive figure.
    const QString sign = number < 0 ? u"-"_s : QString();
    if (a >= 10'000'000)
        return sign + QString::number(std::floor(a / 1'000'000 + 0.5), 'f', 0) + u'M';
    if (a >= 1'000'000) {
        const auto tenths = qint64(std::floor(a / 100'000 + 0.5));
        return sign + u"%1.%2M"_s.arg(tenths / 10).arg(tenths % 10);
    }
    if (a >= 100'000)
        return sign + QString::number(std::floor(a / 1000 + 0.5), 'f', 0) + u'K';
    // Below 100,000 the figure is written out whole, even when rounding takes it
    // to 100,000; -0.4 reads 0, not -0.
    const qint64 whole = std::llround(number);
    return (whole < 0 ? u"-"_s : QString()) + _grouped(quint64(std::llabs(whole)));
}

QString greeting(const QTime& localTime) {
    // An invalid time has hour -1 and so gets the morning text.
    const int hour = localTime.hour();
    if (hour < 12)
        return u"Good morning"_s;
    if (hour < 17)
        return u"Good afternoon"_s;
    return u"Good evening"_s;
}

QString greeting() {
    return greeting(currentTime().time());
}

PillLook statusPillLook(const QString& status) {
    QString label;
    if (status == u"info_requested") {
        label = u"More info asked"_s;
    } else if (!status.isEmpty()) {
        // The empty status is kept out of this branch because label[0] needs a first character.
        label = status;
        label.replace(u'_', u' ');
        label[0] = label[0].toUpper();
    }
    static const QHash<QString, Tone> tones{
        {u"approved"_s, Tone::good},       {u"active"_s, Tone::good},    {u"paid"_s, Tone::good},
        {u"completed"_s, Tone::good},      {u"graded"_s, Tone::good},    {u"pending"_s, Tone::warn},
        {u"info_requested"_s, Tone::warn}, {u"scheduled"_s, Tone::warn}, {u"unpaid"_s, Tone::warn},
        {u"rejected"_s, Tone::bad},        {u"suspended"_s, Tone::bad},  {u"cancelled"_s, Tone::bad},
        {u"overdue"_s, Tone::bad},         {u"live"_s, Tone::info},
    };
    // The lookup uses the raw status, not the label made from it, so "Approved" with a capital is
    // neutral.
    return {label, tones.value(status, Tone::neutral)};
}

Pill* statusPill(const QString& status, QWidget* parent) {
    const PillLook look = statusPillLook(status);
    return new Pill(look.label, look.tone, parent);
}
