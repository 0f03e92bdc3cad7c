#include "ui/page_stack.h"
#include "ui/text_role.h"

#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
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
    auto* backKey = new QShortcut(this);
    backKey->setKeys(backKeys);
    backKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(backKey, &QShortcut::activated, this, [this] {
        if (depth() > 0)
            back();
    });
    qApp->installEventFilter(this);
}

PageStack::~PageStack() {
    qApp->removeEventFilter(this);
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

PageStack* PageStack::of(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack;
    return nullptr;
}

void PageStack::setRoot(QWidget* root) {
    popToRoot();
    if (d->root) {
        d->pages->removeWidget(d->root);
        d->root->deleteLater();
    }
    d->root = root;
    if (root) {
        d->pages->addWidget(root);
        d->pages->setCurrentWidget(root);
    }
}

QWidget* PageStack::root() const {
    return d->root;
}

int PageStack::depth() const {
    return int(d->entries.size());
}

QCoro::Task<bool> PageStack::push(QWidget* page, QString title, std::optional<AppLink> link) {
    auto* closer = new Closer;
    d->entries.push_back({page, title, closer, {}, std::move(link)});
    _showTrailing();
    d->pages->addWidget(page);
    d->pages->setCurrentWidget(page);
    d->title->setText(title);
    d->titleBar->show();
    page->setFocus();
    emit depthChanged(depth());
    const bool byBack = co_await qCoro(closer, &Closer::closed);
    co_return byBack;
}

bool PageStack::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && depth() > 0) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (mouse->button() == Qt::BackButton && w && (w == this || isAncestorOf(w))) {
            back();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PageStack::_closeTop(bool byBack) {
    if (d->entries.empty())
        return;
    Entry top = d->entries.back();
    d->entries.pop_back();
    for (const auto& [slot, widget] : top.trailing)
        if (widget)
            widget->deleteLater();
    _showTrailing();
    if (top.page) {
        d->pages->removeWidget(top.page);
        top.page->deleteLater();
    }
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
    QPointer<PageStack> self = this;
    QPointer<QWidget> page = d->entries.back().page;
    if (auto* guard = dynamic_cast<BackGuard*>(page.data())) {
        d->backRunning = true;
        const bool ok = co_await guard->confirmBack();
        if (!self)
            co_return;
        d->backRunning = false;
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
