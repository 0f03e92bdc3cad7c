#pragma once
// What the exams list, the exam being taken and its review show alike.

#include "ui/exact_font.h"

#include <QFont>
#include <QLabel>
#include <QString>

namespace ExamParts {
// A wrapping plain-text label; `name` lets tests and the tour find it.
QLabel* label(const QString& text, const ExactFont& font, const QColor& colour, const QString& name = {});
} // namespace ExamParts
