/*
 * Gives a widget an accessible name made of its labels' texts. An event filter on the widget makes
 * the name at Show and keeps a copy in a property, to tell a made name from one the page set.
 */
#include "ui/spoken_name.h"

#include "ui/theme.h"

#include <QEvent>
#include <QLabel>

namespace {

// The name made here last time: a different name was set by the page itself.
const char* const madeName = "spokenNameMade";

class NameByTexts : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* widget = static_cast<QWidget*>(watched);
            const QString current = widget->accessibleName();
            // After "Maths, Due today" was made, a changed label renews it at the next show, while
            // a name the page set since differs from the property and stays.
            if (current.isEmpty() || current == widget->property(madeName).toString()) {
                const QString made = spokenTexts(widget);
                widget->setAccessibleName(made);
                widget->setProperty(madeName, made);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString spokenTexts(const QWidget* widget) {
    // An icon's name is not what it says.
    const QString icons = Brand::iconFont().family();
    const QString outlined = Brand::iconFont(24, Brand::IconStyle::outlined).family();
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->isHidden() || label->font().family() == icons || label->font().family() == outlined)
            continue;
        const QString text = label->text().simplified();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(u", ");
}

// The filter is the widget's child and goes with it. A widget already on screen gets its name at
// its next Show.
void nameByItsTexts(QWidget* widget) {
    widget->installEventFilter(new NameByTexts(widget));
}
