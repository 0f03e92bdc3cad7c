#pragma once
// What the exams list, the exam being taken and its review show alike.

#include "api/json.h"
#include "ui/exact_font.h"

#include <QFont>
#include <QLabel>
#include <QString>

namespace ExamParts {
// A value written as the service sent it; nothing for an absent or null one.
QString asSent(const JsonRef& value);
// An id as the service may send it: an integer, or its text; anything else is 0.
qint64 idOf(const Json& value);
// A wrapping plain-text label; `name` lets tests and the tour find it.
QLabel* label(const QString& text, const ExactFont& font, const QColor& colour, const QString& name = {});
} // namespace ExamParts
