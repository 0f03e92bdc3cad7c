#include "ui/text_role.h"

#include "ui/elided_label.h"
#include "ui/measured_label.h"
#include "ui/theme.h"

#include <QLabel>

using namespace Qt::StringLiterals;

QFont textFont(TextRole role) {
    switch (role) {
    case TextRole::title:
        return Brand::body(15, QFont::DemiBold);
    case TextRole::subtitle:
    case TextRole::muted:
        return Brand::body(13);
    case TextRole::error:
    case TextRole::body:
        break;
    }
    return Brand::body(14);
}

QColor textColour(TextRole role) {
    switch (role) {
    case TextRole::subtitle:
    case TextRole::muted:
        return Brand::muted;
    case TextRole::error:
        return Brand::errorRed;
    case TextRole::title:
    case TextRole::body:
        break;
    }
    return Brand::text;
}

QLabel* textLabel(const QString& text, TextRole role, QWidget* parent) {
    const bool wrap = role == TextRole::muted || role == TextRole::error || role == TextRole::body;
    return textLabel(text, textFont(role), textColour(role), wrap, parent);
}

QLabel* textLabel(const QString& text, const ExactFont& font, const QColor& colour, bool wrap,
                  QWidget* parent) {
    if (font.isFractional()) {
        auto* label = new ElidedLabel(parent);
        label->setFont(font);
        label->setMaxLines(wrap ? 0 : 1);
        label->setShrinks(false);
        QSizePolicy policy = label->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Preferred); // as Qt's label
        label->setSizePolicy(policy);
        label->setText(text);
        setLabelColour(label, colour);
        return label;
    }
    auto* label = new MeasuredLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    setLabelColour(label, colour);
    return label;
}

// The palette, not a style sheet of the label's own: a label with a sheet is
// polished again, its font and size hints thrown away, whenever any ancestor
// moves to another parent, which made building a page several times slower.
// Under the application's style sheet a polished widget gets back the palette
// it had before its polish each time it is polished again, so a colour set
// after the polish goes in between an unpolish and a polish.
void setLabelColour(QLabel* label, const QColor& colour) {
    const bool polished = label->testAttribute(Qt::WA_WState_Polished);
    if (polished)
        label->style()->unpolish(label);
    // The role is fixed too: left alone it follows the parent's background
    // (a label on a button would draw in the button's text colour).
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
    if (polished)
        label->style()->polish(label);
}

void makeSelectable(QLabel* label) {
    if (!label)
        return;
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Clicked, it takes the focus so that Ctrl+C copies; Tab passes it by.
    label->setFocusPolicy(Qt::ClickFocus);
}
