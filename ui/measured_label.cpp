#include "ui/measured_label.h"

MeasuredLabel::MeasuredLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

MeasuredLabel::Inputs MeasuredLabel::_inputs() const {
    return {text(), font(), alignment(), textFormat(), wordWrap(), margin(), indent(), frameWidth(),
            contentsMargins(), sizePolicy()};
}

MeasuredLabel::Measured& MeasuredLabel::_measured() const {
    Inputs now = _inputs();
    if (!(measured_.inputs == now))
        measured_ = {std::move(now), {}, {}, {}};
    return measured_;
}

int MeasuredLabel::heightForWidth(int width) const {
    Measured& measured = _measured();
    for (const auto& [at, height] : measured.heights)
        if (at == width)
            return height;
    const int height = QLabel::heightForWidth(width);
    if (measured.heights.size() >= 6)
        measured.heights.removeFirst();
    measured.heights.append({width, height});
    return height;
}

QSize MeasuredLabel::sizeHint() const {
    std::optional<QSize>& hint = _measured().hint;
    if (!hint)
        hint = QLabel::sizeHint();
    return *hint;
}

QSize MeasuredLabel::minimumSizeHint() const {
    std::optional<QSize>& hint = _measured().minimumHint;
    if (!hint)
        hint = QLabel::minimumSizeHint();
    return *hint;
}
