#include "learning/exam_parts.h"

#include "ui/text_role.h"

namespace ExamParts {

QLabel* label(const QString& text, const ExactFont& font, const QColor& colour, const QString& name) {
    auto* label = textLabel(text, font, colour, true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace ExamParts
