#include "learning/exam_parts.h"

#include "ui/text_role.h"

namespace ExamParts {

QString asSent(const JsonRef& value) {
    return value.isNull() ? QString() : textOf(*value);
}

qint64 idOf(const Json& value) {
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = qs(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

QLabel* label(const QString& text, const ExactFont& font, const QColor& colour, const QString& name) {
    auto* label = textLabel(text, font, colour, true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace ExamParts
