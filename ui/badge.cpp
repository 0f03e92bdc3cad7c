/*
 * Builds both kinds of badge through one helper that makes a fixed-size label; they differ in
 * text, font, object name and whether screen readers meet them.
 */
#include "ui/badge.h"

#include "ui/accessible_role.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

constexpr int size = 40;

QLabel* _badge(const QString& glyph, const Tone& tone, const QFont& font, const QString& name,
               QWidget* parent) {
    auto* badge = new QLabel(glyph, parent);
    badge->setObjectName(name);
    badge->setTextFormat(Qt::PlainText);
    badge->setFixedSize(size, size);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(font);
    // The selector uses the object name, so the fill stays on this label. Half of 40 is a radius
    // of 20, which turns the square into a circle.
    badge->setStyleSheet(u"QLabel#%1 { background: %2; color: %3; border-radius: %4px; }"_s.arg(
        name, Brand::css(tone.bg), Brand::css(tone.fg), QString::number(size / 2)));
    return badge;
}

} // namespace

QLabel* iconBadge(const QString& icon, const Tone& tone, QWidget* parent) {
    QLabel* badge = _badge(icon, tone, Brand::iconFont(20), u"badge"_s, parent);
    AccessibleRole::hide(badge); // the glyph's name is no word to read out
    return badge;
}

QLabel* initialBadge(const QString& name, const Tone& tone, QWidget* parent) {
    return _badge(initialOf(name), tone, Brand::body(16, QFont::Bold), u"avatar"_s, parent);
}

QString initialOf(const QString& name) {
    if (name.isEmpty())
        return u"?"_s;
    // A character beyond the basic plane takes two UTF-16 units: cutting after the first would
    // leave half of it.
    return name.left(name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1);
}
