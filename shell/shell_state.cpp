// The navigation state: the page asked for, the school chosen and the refresh
// stamp. What they show comes from navigationPlan (shell/navigation.cpp).

#include "shell/shell.h"

#include "family/child_page.h"
#include "session/session.h"
#include "ui/now.h"

#include <QCoro/QCoroTask>
#include <QPointer>

using namespace Qt::StringLiterals;

ShellState::ShellState(Session* session, QObject* parent)
    : Navigator(parent)
    , session_(session)
    , refreshedAt_(currentTime()) {}

// An absent school keeps the one chosen earlier. changed() goes out even when the key and school
// are the same as before, unlike in select().
void ShellState::go(const QString& key, std::optional<QString> schoolSlug) {
    page_ = key;
    if (schoolSlug)
        schoolSlug_ = std::move(schoolSlug);
    emit changed();
}

void ShellState::openChild(QWidget* from, qint64 childId) {
    openChildPage(from, session_, childId);
}

void ShellState::refresh() {
    ++refreshCount_;
    refreshedAt_ = currentTime();
    emit changed();
}

void ShellState::noteRefreshed() {
    refreshedAt_ = currentTime();
    emit changed();
}

void ShellState::select(const QString& key) {
    // Choosing the page already asked for leaves the state alone and emits only backToRoot(), not
    // changed().
    if (key == page_) {
        emit backToRoot();
        return;
    }
    page_ = key;
    emit changed();
}

void ShellState::chooseSchool(const QString& slug) {
    // An empty slug is ignored, so the earlier choice stands.
    if (slug.isEmpty())
        return;
    schoolSlug_ = slug;
    emit changed();
}

void ShellState::whenLeft(std::function<void()> step) {
    if (!pageArea_ || !pageArea_->asksBeforeLeaving()) {
        step();
        return;
    }
    // The step waits for the answer and is dropped on a refusal. Passing this as the context ties
    // the callback to the state's lifetime, so it does not run once the state is gone.
    QCoro::connect(confirmLeave(), this, [step = std::move(step)](bool leave) {
        if (leave)
            step();
    });
}

QCoro::Task<bool> ShellState::confirmLeave() {
    QPointer<PageStack> area = pageArea_;
    // With no page area there is nothing to ask, so leaving is allowed.
    if (!area)
        co_return true;
    const bool leave = co_await area->confirmLeave();
    co_return leave;
}

Me ShellState::me() const {
    return Me::of(*session_);
}

NavigationPlan ShellState::plan() {
    NavigationPlan plan = navigationPlan(me(), page_, schoolSlug_);
    // Settled quietly: the key the user asked for is not offered, so home shows.
    page_ = plan.current.key;
    return plan;
}

AppLink ShellState::linkOnShow() {
    if (pageArea_)
        if (std::optional<AppLink> link = pageArea_->link())
            return *link;
    // plan() may replace page_ first, so the link names the settled page rather than the key last
    // asked for.
    const NavigationPlan shown = plan();
    return AppLink::toPage(shown.current.key, shown.slug.value_or(QString()));
}
