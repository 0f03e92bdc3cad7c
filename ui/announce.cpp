#include "ui/announce.h"

#include "ui/spoken_name.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The kind a widget was marked with (1 + Kind), and the words it told last
// (none while it is hidden).
const char* const kindProperty = "announcedAs";
const char* const toldProperty = "announcedWords";

const QString announcerName = u"announcer"_s;

// Words told from a window, a notification of its own: it draws nothing, takes
// no clicks and no focus, and sits in the window's corner as a point, so that
// it counts as on show without covering anything.
class SpokenLine : public QWidget {
public:
    explicit SpokenLine(QWidget* window)
        : QWidget(window) {
        setObjectName(announcerName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
        Announce::mark(this, Announce::Kind::alert);
    }
    QString words;
};

class LiveAccessible : public QAccessibleWidget {
public:
    LiveAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return Announce::wordsOf(widget());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* _liveAccessible(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const int kind = object->property(kindProperty).toInt();
    if (kind == 0)
        return nullptr;
    const auto role = Announce::Kind(kind - 1) == Announce::Kind::alert ? QAccessible::Notification
                                                                        : QAccessible::StatusBar;
    return new LiveAccessible(static_cast<QWidget*>(object), role);
}

// Qt tells a widget's words itself when it appears; they count as told.
class AnnouncedShowWatch : public QObject {
public:
    using QObject::QObject;

    static AnnouncedShowWatch* instance() {
        static QPointer<AnnouncedShowWatch> watch;
        if (!watch)
            watch = new AnnouncedShowWatch(qApp);
        return watch;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            watched->setProperty(toldProperty, Announce::wordsOf(static_cast<QWidget*>(watched)));
        else if (event->type() == QEvent::Hide)
            watched->setProperty(toldProperty, QVariant());
        return QObject::eventFilter(watched, event);
    }
};

bool _isMarked(const QWidget* widget) {
    return widget->property(kindProperty).toInt() != 0;
}

bool _isStatusLine(const QWidget* widget) {
    return widget->property(kindProperty).toInt() == int(Announce::Kind::status) + 1;
}

void _sendAccessible(QWidget* widget, QAccessible::Event type) {
    QAccessibleEvent event(widget, type);
    QAccessible::updateAccessibility(&event);
}

// Whether `widget` has words on show that it has not told yet; they count as
// told from here.
bool _hasUntoldWords(QWidget* widget) {
    if (!_isMarked(widget) || !widget->isVisible())
        return false;
    const QString words = Announce::wordsOf(widget);
    const QVariant told = widget->property(toldProperty);
    if (words.isEmpty() || (told.isValid() && told.toString() == words))
        return false;
    widget->setProperty(toldProperty, words);
    return true;
}

} // namespace

namespace Announce {

void mark(QWidget* widget, Kind kind) {
    static const bool installed = [] {
        QAccessible::installFactory(_liveAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kindProperty, int(kind) + 1);
    widget->installEventFilter(AnnouncedShowWatch::instance());
    if (widget->isVisible())
        widget->setProperty(toldProperty, wordsOf(widget));
    // One made before the mark (the widget was already looked at) gives way to ours.
    const QAccessible::Role role = kind == Kind::alert ? QAccessible::Notification : QAccessible::StatusBar;
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

namespace {

// An alert appears again with its new words; a status line has told its new
// name, and the window's notification says it for the readers that speak
// notifications only.
void _tellNow(QWidget* widget) {
    if (_isStatusLine(widget))
        Announce::say(widget, Announce::wordsOf(widget));
    else
        _sendAccessible(widget, QAccessible::ObjectShow);
}

} // namespace

void setText(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    // A label tells its new name itself, unless it has an accessible name of its own.
    label->setText(text);
    if (!_isMarked(label) || !label->isVisible() || text.isEmpty())
        return; // hidden, it tells its words when it appears
    label->setProperty(toldProperty, wordsOf(label));
    _tellNow(label);
}

void changed(QWidget* widget) {
    if (!_hasUntoldWords(widget))
        return;
    _sendAccessible(widget, QAccessible::NameChanged);
    _tellNow(widget);
}

void say(QWidget* context, const QString& text) {
    if (!context || text.isEmpty())
        return;
    QWidget* window = context->window();
    auto* line =
        dynamic_cast<SpokenLine*>(window->findChild<QWidget*>(announcerName, Qt::FindDirectChildrenOnly));
    if (!line)
        line = new SpokenLine(window);
    line->words = text;
    if (!window->isVisible())
        return; // nobody is looking at it
    if (line->isHidden()) {
        line->show(); // appearing with its words, which Qt tells
        return;
    }
    _sendAccessible(line, QAccessible::NameChanged);
    _sendAccessible(line, QAccessible::ObjectShow);
}

QString wordsOf(const QWidget* widget) {
    if (!widget)
        return {};
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (widget->objectName() == announcerName)
        if (auto* line = dynamic_cast<const SpokenLine*>(widget))
            return line->words;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    return spokenTexts(widget);
}

} // namespace Announce
