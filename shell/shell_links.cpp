// Opening a link in the shell: a page key goes where the sidebar would go, a
// record opens on top of the list it belongs to, as its row there opens it.
// Nothing here acts on a record: handing in, deciding, suspending, signing in
// or out and child profiles stay with the user's own clicks.

#include "shell/shell.h"

#include "console/admin_accounts.h"
#include "console/admin_review.h"
#include "family/child_page.h"
#include "family/invoice_page.h"
#include "learning/assignments.h"
#include "learning/exams.h"
#include "session/session.h"
#include "ui/dialogs.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The root page whose rows open a record of this kind.
QString _listOf(const AppLink& link) {
    switch (link.kind) {
    case AppLink::Kind::page:
        return link.page;
    case AppLink::Kind::assignment:
        return u"assignments"_s;
    case AppLink::Kind::exam:
        return u"exams"_s;
    case AppLink::Kind::child:
    case AppLink::Kind::invoice:
        return u"children"_s;
    case AppLink::Kind::application:
        return u"admin."_s + link.queue;
    case AppLink::Kind::account:
        return u"admin.users"_s;
    }
    return u"home"_s;
}

void _pushRecord(PageStack* area, Session* session, const AppLink& link) {
    switch (link.kind) {
    case AppLink::Kind::page:
        return;
    case AppLink::Kind::assignment:
        openAssignmentPage(area, session, link.school, link.id);
        return;
    case AppLink::Kind::exam:
        openExamPage(area, session, link.school, link.id);
        return;
    case AppLink::Kind::child:
        openChildPage(area, session, link.id);
        return;
    case AppLink::Kind::invoice:
        // Over the child's page, as from its fees: back goes to the child.
        openChildPage(area, session, link.child);
        openInvoicePage(area, session, link.child, link.id);
        return;
    case AppLink::Kind::application:
        openReviewPage(area, session, link.queue, link.id);
        return;
    case AppLink::Kind::account:
        openAccountPage(area, session, link.id);
        return;
    }
}

} // namespace

void Shell::open(const AppLink& link) {
    _open(link);
}

QCoro::Task<> Shell::_open(AppLink link) {
    waitingLink_ = link;
    if (askingToLeave_)
        co_return; // the question is open: this link replaces the one that asked
    QPointer<Shell> self = this;
    if (PageStack* area = state_->pageArea()) {
        askingToLeave_ = true;
        const bool leave = co_await area->confirmLeave();
        if (!self)
            co_return;
        askingToLeave_ = false;
        if (!leave) {
            waitingLink_.reset();
            co_return;
        }
    }
    if (const std::optional<AppLink> next = std::exchange(waitingLink_, std::nullopt))
        _navigate(*next);
}

bool Shell::_goTo(const QString& key, const QString& school) {
    state_->go(key, school.isEmpty() ? std::nullopt : std::optional(school));
    // A link to the page on show goes back to its first page, as its sidebar item does.
    if (PageStack* area = state_->pageArea())
        area->popToRoot();
    // The build settled the page on what this user may see: home when the key is not offered.
    return state_->page() == key;
}

void Shell::_navigate(const AppLink& link) {
    const QString list = _listOf(link);
    bool shown = _goTo(list, link.school);
    if (shown && link.kind != AppLink::Kind::page && AppLink::pageNeedsSchool(list))
        // A record of a school that this user's list does not offer.
        shown = state_->plan().slug == link.school;
    if (!shown) {
        toast(this, u"This page is not available."_s);
        return;
    }
    if (PageStack* area = state_->pageArea())
        _pushRecord(area, state_->session(), link);
}
