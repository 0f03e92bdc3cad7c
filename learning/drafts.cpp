#include "learning/drafts.h"

#include "records/shell.h"
#include "session/session.h"
#include "ui/unsent_work.h"

using namespace Qt::StringLiterals;

Drafts* Drafts::of(Session* session) {
    if (auto* drafts = session->findChild<Drafts*>(QString(), Qt::FindDirectChildrenOnly))
        return drafts;
    return new Drafts(session);
}

Drafts::Drafts(Session* session)
    : QObject(session)
    , session_(session) {
    userId_ = session_->me() ? Me::of(*session_).id : QString();
    connect(session_, &Session::changed, this, [this] { _followUser(); });
    UnsentWork::add(this, [this] {
        UnsentWork::Lines lines;
        for (const QString& key : std::as_const(order_)) {
            if (const auto it = handIns_.constFind(key); it != handIns_.cend())
                lines.append({key, u"Your work for “"_s + it->title + u"”"_s});
            else if (const auto r = reasons_.constFind(key); r != reasons_.cend())
                lines.append({key, u"Your reason for missing “"_s + r->classTitle + u"”"_s});
        }
        return lines;
    });
}

void Drafts::_followUser() {
    // Another account (or nobody) is signed in: what was kept belonged to the one before.
    const QString now = session_->me() ? Me::of(*session_).id : QString();
    if (now == userId_)
        return;
    userId_ = now;
    handIns_.clear();
    reasons_.clear();
    order_.clear();
}

QString Drafts::handInKey(const QString& slug, qint64 id) {
    return u"assignment:"_s + slug + u'/' + QString::number(id);
}

QString Drafts::reasonKey(qint64 absenceId) {
    return u"absence:"_s + QString::number(absenceId);
}

std::optional<HandInDraft> Drafts::handIn(const QString& slug, qint64 id) const {
    const auto it = handIns_.constFind(handInKey(slug, id));
    return it == handIns_.cend() ? std::nullopt : std::optional(*it);
}

void Drafts::keepHandIn(const QString& slug, qint64 id, HandInDraft draft) {
    const QString key = handInKey(slug, id);
    handIns_.insert(key, std::move(draft));
    order_.removeAll(key);
    order_.append(key);
}

void Drafts::dropHandIn(const QString& slug, qint64 id) {
    const QString key = handInKey(slug, id);
    handIns_.remove(key);
    order_.removeAll(key);
}

std::optional<ReasonDraft> Drafts::reason(qint64 absenceId) const {
    const auto it = reasons_.constFind(reasonKey(absenceId));
    return it == reasons_.cend() ? std::nullopt : std::optional(*it);
}

void Drafts::keepReason(qint64 absenceId, ReasonDraft draft) {
    const QString key = reasonKey(absenceId);
    reasons_.insert(key, std::move(draft));
    order_.removeAll(key);
    order_.append(key);
}

void Drafts::dropReason(qint64 absenceId) {
    const QString key = reasonKey(absenceId);
    reasons_.remove(key);
    order_.removeAll(key);
}
