#include "shell/shell.h"

#include "records/shell.h"
#include "session/session.h"
#include "shell/shell_chrome.h"
#include "ui/page_stack.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

QString badgeText(qint64 count) {
    return count > 999 ? u"999+"_s : QString::number(count);
}

struct Shell::Private {
    ShellChrome::TopBar* topBar = nullptr;
    ShellChrome::ChildBanner* banner = nullptr;
    ShellChrome::Sidebar* sidebar = nullptr;
    ShellChrome::SchoolPicker* picker = nullptr;
    QVBoxLayout* pageColumn = nullptr;
    QWidget* pageArea = nullptr; // a PageStack, or the no-school panel
    QString areaName;
    QString userId;       // whose shell this is: another user's record gets a shell of its own
    QStringList itemKeys; // the sidebar's items in order, for Ctrl+1 to Ctrl+9
    bool building = false;
    bool again = false;
};

Shell::Shell(Session* session, QWidget* parent)
    : QWidget(parent)
    , d(new Private)
    , state_(new ShellState(session, this)) {
    setObjectName(u"shell"_s);
    setAutoFillBackground(true);
    if (session->me())
        d->userId = Me::of(*session).id;
    // The first page is made before the rest of the window: its request is
    // on its way, and often answered, while the bars are built, and the
    // window's first paint can then show it with its data.
    if (session->me()) {
        d->building = true;
        _makePageArea(state_->plan());
        d->building = false;
        d->again = false; // the _build() below works from the plan as it is then
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    d->topBar = new ShellChrome::TopBar(state_, this);
    column->addWidget(d->topBar);
    d->banner = new ShellChrome::ChildBanner(session, state_, this);
    column->addWidget(d->banner);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);
    d->sidebar = new ShellChrome::Sidebar(this);
    row->addWidget(d->sidebar);
    d->pageColumn = new QVBoxLayout;
    d->pageColumn->setContentsMargins(0, 0, 0, 0);
    d->pageColumn->setSpacing(0);
    row->addLayout(d->pageColumn, 1);
    d->picker = new ShellChrome::SchoolPicker(this);
    d->pageColumn->addWidget(d->picker);
    if (d->pageArea)
        d->pageColumn->addWidget(d->pageArea, 1);

    // Every way to another page asks a test being taken first, as its back action does.
    connect(d->sidebar, &ShellChrome::Sidebar::selected, state_, [this](const QString& key) {
        state_->whenLeft([state = QPointer<ShellState>(state_), key] {
            if (state)
                state->select(key);
        });
    });
    connect(d->picker, &ShellChrome::SchoolPicker::chosen, state_, [this](const QString& slug) {
        state_->whenLeft([state = QPointer<ShellState>(state_), slug] {
            if (state)
                state->chooseSchool(slug);
        });
    });
    connect(state_, &ShellState::changed, this, &Shell::_build);
    connect(state_, &ShellState::backToRoot, this, [this] {
        if (auto* stack = qobject_cast<PageStack*>(d->pageArea))
            stack->popToRoot();
    });
    connect(session, &Session::changed, this, &Shell::_build);
    _addKeys();
    _build();
}

void Shell::_addKeys() {
    // Ctrl+1 to Ctrl+9: the sidebar's items in the order shown.
    for (int n = 1; n <= 9; ++n) {
        auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + n)), this);
        connect(key, &QShortcut::activated, this, [this, n] {
            if (n > d->itemKeys.size())
                return;
            state_->whenLeft([state = QPointer<ShellState>(state_), key = d->itemKeys.at(n - 1)] {
                if (state)
                    state->select(key);
            });
        });
    }
    // Ctrl+F: the search field of the page on show, where it has one.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        if (!d->pageArea)
            return;
        for (auto* field : d->pageArea->findChildren<QLineEdit*>(u"search"_s))
            if (field->isVisible()) {
                field->setFocus(Qt::ShortcutFocusReason);
                field->selectAll();
                return;
            }
    });
}

Shell::~Shell() {
    delete d;
}

void Shell::takeFocus() {
    if (auto* stack = qobject_cast<PageStack*>(d->pageArea))
        stack->takeFocus();
    else
        setFocus(Qt::OtherFocusReason);
}

bool Shell::compact() const {
    return width() < compactBelow;
}

void Shell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if ((event->oldSize().width() < compactBelow) != (event->size().width() < compactBelow))
        _build();
}

QString Shell::_areaKey(const NavigationPlan& plan) const {
    const QString areaName = state_->areaName(plan);
    return plan.noSchool ? u"no-school:"_s + areaName : areaName;
}

void Shell::_makePageArea(const NavigationPlan& plan) {
    d->areaName = _areaKey(plan);
    if (plan.noSchool) {
        d->pageArea = ShellChrome::noSchoolPanel();
        state_->setPageArea(nullptr);
        return;
    }
    auto* stack = new PageStack;
    stack->setObjectName(u"page-area"_s);
    stack->setRoot(rootPage(plan.current.key, plan.slug.value_or(QString()), state_->session(), state_));
    state_->setPageArea(stack);
    d->pageArea = stack;
}

void Shell::_build() {
    // Nobody signed in any more, or someone else (a child's profile opened, the
    // parent back): the root gate is replacing this shell, which must not build
    // pages, or fetch, for a user that is not its own.
    if (!state_->session()->me() || Me::of(*state_->session()).id != d->userId)
        return;
    if (d->building) {
        // A page built just now moved on (go() from its constructor): build again after this one.
        d->again = true;
        return;
    }
    d->building = true;
    const NavigationPlan plan = state_->plan();

    d->topBar->sync();
    d->banner->sync();
    d->sidebar->sync(plan.groups, plan.current.key, compact());
    d->itemKeys.clear();
    for (const NavGroup& group : plan.groups)
        for (const NavItem& item : group.items)
            d->itemKeys.append(item.key);
    d->picker->sync(plan.showPicker ? plan.schools : QList<Institution>(), plan.slug);

    if (_areaKey(plan) != d->areaName || !d->pageArea) {
        // A page that moved on by itself (or by a key pressed on it) leaves the
        // focus in the new page, not in the top bar.
        const bool hadFocus = d->pageArea && d->pageArea->isAncestorOf(QApplication::focusWidget());
        if (hadFocus)
            setFocus(Qt::OtherFocusReason); // meanwhile, so that it does not fall into the sidebar
        if (d->pageArea) {
            d->pageColumn->removeWidget(d->pageArea);
            d->pageArea->hide();
            d->pageArea->deleteLater(); // a page may be the one calling go()
        }
        _makePageArea(plan);
        d->pageColumn->addWidget(d->pageArea, 1);
        if (auto* stack = qobject_cast<PageStack*>(d->pageArea); stack && hadFocus)
            stack->takeFocus();
    }
    d->building = false;
    if (std::exchange(d->again, false))
        _build();
}
