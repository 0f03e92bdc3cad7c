#include "ui/page_stack.h"
#include "ui/text_role.h"

#include "ui/dialogs.h"
#include "ui/focus_keeper.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Tells the opener of a pushed page that it has closed.
class Closer : public QObject {
    Q_OBJECT
signals:
    void closed(bool byBack);
};

struct Entry {
    QPointer<QWidget> page;
    QString title;
    QPointer<Closer> closer;
    // The title bar's widgets at the right, each in its slot, in the order the
    // slots were first set.
    QList<QPair<QString, QPointer<QWidget>>> trailing;
    std::optional<AppLink> link;
    FocusKeeper::Spot openerFocus; // where the focus was on the page below when this one opened
};

} // namespace

struct PageStack::Private {
    QStackedLayout* pages = nullptr;
    QWidget* titleBar = nullptr;
    QLabel* title = nullptr;
    QHBoxLayout* bar = nullptr;
    QPointer<QWidget> root;
    std::vector<Entry> entries;
    bool backRunning = false;
    FocusKeeper* keeper = nullptr;
    QShortcut* backKey = nullptr;

    QWidget* top() const { return entries.empty() ? root.data() : entries.back().page.data(); }
};

PageStack::PageStack(QWidget* parent)
    : QWidget(parent)
    , d(new Private) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    d->titleBar = new QWidget(this);
    d->titleBar->setObjectName(QStringLiteral("page-title-bar"));
    d->titleBar->setAttribute(Qt::WA_StyledBackground);
    d->titleBar->setStyleSheet(
        QStringLiteral("#page-title-bar { background: %1; border-bottom: 1px solid %2; }")
            .arg(Brand::css(Brand::surface), Brand::css(Brand::cardBorder)));
    d->titleBar->setFixedHeight(52);
    auto* bar = new QHBoxLayout(d->titleBar);
    bar->setContentsMargins(12, 0, 20, 0);
    bar->setSpacing(8);
    auto* backButton = new QToolButton(d->titleBar);
    backButton->setObjectName(QStringLiteral("back"));
    backButton->setAccessibleName(QStringLiteral("Back"));
    backButton->setIcon(Brand::icon(QStringLiteral("arrow_back"), Brand::ink, 22));
    backButton->setIconSize(QSize(22, 22));
    backButton->setToolTip(QStringLiteral("Back"));
    backButton->setAutoRaise(true);
    backButton->setCursor(Qt::PointingHandCursor);
    backButton->setFixedSize(36, 36);
    bar->addWidget(backButton);
    d->title = new QLabel(d->titleBar);
    d->title->setObjectName(QStringLiteral("page-title-bar-title"));
    d->title->setFont(Brand::heading(17, QFont::Bold));
    setLabelColour(d->title, Brand::ink);
    d->title->setTextFormat(Qt::PlainText);
    bar->addWidget(d->title, 1);
    d->bar = bar;
    d->titleBar->hide();
    layout->addWidget(d->titleBar);

    auto* host = new QWidget(this);
    d->pages = new QStackedLayout(host);
    layout->addWidget(host, 1);

    connect(backButton, &QToolButton::clicked, this, [this] { back(); });
    // Escape, Alt+Left and the platform's own Back key go back from an opened page.
    QList<QKeySequence> backKeys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Back))
        if (!backKeys.contains(key))
            backKeys.append(key);
    // They work wherever the focus is in the window (the sidebar, the top bar, a
    // page that is reloading), while a page is open on top and no dialog is.
    d->backKey = new QShortcut(this);
    d->backKey->setKeys(backKeys);
    d->backKey->setContext(Qt::WindowShortcut);
    d->backKey->setEnabled(false);
    connect(d->backKey, &QShortcut::activated, this, [this] {
        if (depth() > 0 && !Dialog::current(window()))
            back();
    });
    connect(this, &PageStack::depthChanged, d->backKey,
            [this](int depth) { d->backKey->setEnabled(depth > 0); });
    d->keeper = new FocusKeeper(this, [this] { return d->top(); });
    qApp->installEventFilter(this);
}

PageStack::~PageStack() {
    qApp->removeEventFilter(this);
    delete d->keeper; // before the pages go: it asks for the page on show
    d->keeper = nullptr;
    // Openers waiting on pages that die with the stack are released; they check
    // that they are still shown before touching anything.
    auto entries = std::move(d->entries);
    for (auto& e : entries)
        if (e.closer) {
            emit e.closer->closed(false);
            e.closer->deleteLater();
        }
    delete d;
}

// The search starts at the widget itself and gives the nearest stack, or null when there is none.
PageStack* PageStack::of(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack;
    return nullptr;
}

void PageStack::setRoot(QWidget* root) {
    popToRoot();
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    FocusKeeper::Pause pause(d->keeper);
    FocusKeeper::Spot spot = FocusKeeper::spotOf(QApplication::focusWidget(), d->root);
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    if (d->root) {
        d->pages->removeWidget(d->root);
        d->root->hide();
        d->root->deleteLater();
    }
    d->root = root;
    if (root) {
        d->pages->addWidget(root);
        d->pages->setCurrentWidget(root);
        if (hadFocus)
            d->keeper->hold(root, std::move(spot));
    }
}

void PageStack::takeFocus() {
    if (QWidget* page = d->top())
        d->keeper->hold(page, {});
}

void PageStack::giveFocusBack(QWidget* page, FocusKeeper::Spot spot) {
    if (page && page == d->top() && page->isVisible())
        d->keeper->hold(page, std::move(spot));
}

QWidget* PageStack::root() const {
    return d->root;
}

QWidget* PageStack::pageOf(const QWidget* widget) const {
    const QWidget* host = d->pages->parentWidget();
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->parentWidget() == host) {
            if (w == d->root)
                return d->root;
            for (const Entry& e : d->entries)
                if (e.page == w)
                    return e.page;
            return nullptr;
        }
    return nullptr;
}

QWidget* PageStack::pageBelow(const QWidget* page) const {
    for (std::size_t i = 0; i < d->entries.size(); ++i)
        if (d->entries[i].page == page)
            return i == 0 ? d->root.data() : d->entries[i - 1].page.data();
    return nullptr;
}

int PageStack::depth() const {
    return int(d->entries.size());
}

QCoro::Task<bool> PageStack::push(QWidget* page, QString title, std::optional<AppLink> link) {
    auto* closer = new Closer;
    FocusKeeper::Spot below = FocusKeeper::spotOf(QApplication::focusWidget(), d->top());
    d->entries.push_back({page, title, closer, {}, std::move(link), std::move(below)});
    {
        // The page below goes out of sight with the focus: the new page takes it
        // and gives it to its first control once that shows. Meanwhile the stack
        // holds it, so that it never leaves the page area.
        FocusKeeper::Pause pause(d->keeper);
        setFocus(Qt::OtherFocusReason);
        _showTrailing();
        d->pages->addWidget(page);
        d->pages->setCurrentWidget(page);
        d->title->setText(title);
        d->titleBar->show();
    }
    d->keeper->hold(page, {});
    emit depthChanged(depth());
    const bool byBack = co_await qCoro(closer, &Closer::closed);
    co_return byBack;
}

namespace {

// Keys that a control of this kind uses itself: text, drop-downs and lists.
bool _usesPageKeys(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// The scrolling part of `page` that `focus` is in, else the largest one shown.
QAbstractScrollArea* _scrollerOf(QWidget* page, QWidget* focus) {
    for (QWidget* w = focus; w && w != page; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && page->isAncestorOf(area))
            return area;
    QAbstractScrollArea* best = nullptr;
    for (auto* area : page->findChildren<QScrollArea*>())
        if (area->isVisible() && (!best || area->width() * area->height() > best->width() * best->height()))
            best = area;
    return best;
}

} // namespace

// Page Up, Page Down, Home and End scroll the page on show from wherever the
// focus is, unless it is in something that uses them itself.
bool PageStack::_scrollKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier &&
        !(mods == Qt::ControlModifier && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)))
        return false;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key->key()) {
    case Qt::Key_PageUp:
        action = QAbstractSlider::SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = QAbstractSlider::SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = QAbstractSlider::SliderToMinimum;
        break;
    case Qt::Key_End:
        action = QAbstractSlider::SliderToMaximum;
        break;
    default:
        return false;
    }
    QWidget* focus = QApplication::focusWidget();
    QWidget* page = d->top();
    if (!page || !isVisible() || (focus && _usesPageKeys(focus)) || Dialog::current(window()))
        return false;
    QAbstractScrollArea* scroller = _scrollerOf(page, focus);
    if (!scroller)
        return false;
    scroller->verticalScrollBar()->triggerAction(action);
    return true;
}

bool PageStack::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget() &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window()) {
        if (_scrollKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && depth() > 0) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // The mouse's back button, anywhere in the window while no dialog is open.
        if (mouse->button() == Qt::BackButton && w && w->window() == window() && isVisible() &&
            !Dialog::current(window())) {
            back();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool PageStack::focusNextPrevChild(bool next) {
    // Qt asks this when the focused control of a page is hidden or disabled: the
    // page keeps the focus rather than the next control of the window.
    if (d->keeper && d->keeper->keepFallen())
        return true;
    return QWidget::focusNextPrevChild(next);
}

void PageStack::_closeTop(bool byBack) {
    if (d->entries.empty())
        return;
    Entry top = d->entries.back();
    d->entries.pop_back();
    // The focus goes back to where it was on the page below, unless the user had
    // put it outside the pages (the sidebar, the top bar). A notice of the page
    // goes with it, so the keyboard on its actions goes back too.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget()) || noticeHasFocus(window());
    {
        FocusKeeper::Pause pause(d->keeper);
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
        for (const auto& [slot, widget] : top.trailing)
            if (widget)
                widget->deleteLater();
        _showTrailing();
        if (d->entries.empty()) {
            d->titleBar->hide();
            if (d->root)
                d->pages->setCurrentWidget(d->root);
        } else {
            const Entry& below = d->entries.back();
            d->title->setText(below.title);
            if (below.page)
                d->pages->setCurrentWidget(below.page);
        }
        if (top.page) {
            d->pages->removeWidget(top.page);
            top.page->hide();
            top.page->deleteLater();
        }
    }
    if (hadFocus) {
        QWidget* below = d->top();
        QWidget* same = top.openerFocus.widget;
        if (same && below && below->isAncestorOf(same) && same->isVisible() && same->isEnabled())
            FocusKeeper::give(same, top.openerFocus);
        else if (below)
            d->keeper->hold(below, top.openerFocus);
    }
    emit depthChanged(depth());
    if (top.closer) {
        emit top.closer->closed(byBack);
        // Later than the queued resumption of the opener, which dies with its receiver.
        QTimer::singleShot(0, top.closer, &QObject::deleteLater);
    }
}

QCoro::Task<> PageStack::back() {
    if (d->entries.empty() || d->backRunning)
        co_return;
    // Both pointers are watched because the stack or the page may be destroyed while the guard
    // waits for its answer.
    QPointer<PageStack> self = this;
    QPointer<QWidget> page = d->entries.back().page;
    // A page without a guard gives null here and closes without a question.
    if (auto* guard = dynamic_cast<BackGuard*>(page.data())) {
        d->backRunning = true;
        const bool ok = co_await guard->confirmBack();
        if (!self)
            co_return;
        d->backRunning = false;
        // The answer counts only for the page that was asked: if it has been closed or covered by
        // another meanwhile, nothing is closed.
        if (!ok || d->entries.empty() || d->entries.back().page != page)
            co_return;
    }
    _closeTop(true);
}

QCoro::Task<bool> PageStack::confirmLeave() {
    if (d->entries.empty())
        co_return true;
    auto* guard = dynamic_cast<BackGuard*>(d->entries.back().page.data());
    if (!guard)
        co_return true;
    if (d->backRunning) // its question is open already, from the back action
        co_return false;
    QPointer<PageStack> self = this;
    d->backRunning = true;
    const bool ok = co_await guard->confirmBack();
    if (!self)
        co_return false;
    d->backRunning = false;
    co_return ok;
}

bool PageStack::asksBeforeLeaving() const {
    return !d->entries.empty() && dynamic_cast<BackGuard*>(d->entries.back().page.data());
}

std::optional<AppLink> PageStack::link() const {
    for (auto e = d->entries.rbegin(); e != d->entries.rend(); ++e)
        if (e->link)
            return e->link;
    return std::nullopt;
}

void PageStack::setTitle(QWidget* page, const QString& title) {
    for (Entry& e : d->entries)
        if (e.page == page) {
            // A covered page keeps its new title in the entry; _closeTop() shows it once the page
            // is on top again.
            e.title = title;
            if (&e == &d->entries.back())
                d->title->setText(title);
        }
}

void PageStack::setTrailing(QWidget* page, QWidget* trailing, const QString& slot) {
    bool taken = false;
    for (Entry& e : d->entries) {
        if (e.page != page)
            continue;
        taken = true;
        auto held = std::find_if(e.trailing.begin(), e.trailing.end(),
                                 [&slot](const auto& entry) { return entry.first == slot; });
        if (held == e.trailing.end()) {
            e.trailing.append({slot, trailing});
            if (trailing)
                d->bar->addWidget(trailing, 0, Qt::AlignVCenter);
            continue;
        }
        // A replacement takes the place of the widget it replaces.
        int place = held->second ? d->bar->indexOf(held->second) : -1;
        if (held->second) {
            d->bar->removeWidget(held->second);
            held->second->hide();
            held->second->deleteLater();
        }
        held->second = trailing;
        if (trailing) {
            if (place < 0) {
                // After the slots before this one that still hold a widget.
                place = d->bar->count();
                for (auto after = held + 1; after != e.trailing.end(); ++after)
                    if (after->second)
                        place = std::min(place, d->bar->indexOf(after->second));
            }
            d->bar->insertWidget(place, trailing, 0, Qt::AlignVCenter);
        }
    }
    // A page that has no title bar here (the root) has nowhere to show it.
    if (!taken)
        delete trailing;
    _showTrailing();
}

QWidget* PageStack::trailing(QWidget* page, const QString& slot) const {
    for (const Entry& e : d->entries)
        if (e.page == page)
            for (const auto& [name, widget] : e.trailing)
                if (name == slot)
                    return widget;
    return nullptr;
}

void PageStack::_showTrailing() {
    for (const Entry& e : d->entries)
        for (const auto& [slot, widget] : e.trailing)
            if (widget)
                widget->setVisible(&e == &d->entries.back());
}

void PageStack::popToRoot() {
    while (!d->entries.empty())
        _closeTop(false);
}

#include "page_stack.moc"
