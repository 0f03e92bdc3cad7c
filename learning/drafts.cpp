/*
 * Holds unsent hand-ins and absence reasons in memory and lists them for UnsentWork. Every key
 * starts with the id of the account signed in at the time of the call, so one assignment gives
 * different keys under different accounts. The two hashes hold the drafts and order_ holds their
 * keys; the keep and drop methods change both together, so a kept key stands in order_ exactly
 * once.
 */
#include "learning/drafts.h"

#include "records/shell.h"
#include "session/session.h"
#include "ui/dialogs.h"
#include "ui/unsent_work.h"

using namespace Qt::StringLiterals;

// The constructor makes the session the parent, which is how the next call finds the store and why
// the store goes when the session does.
Drafts* Drafts::of(Session* session) {
    if (auto* drafts = session->findChild<Drafts*>(QString(), Qt::FindDirectChildrenOnly))
        return drafts;
    return new Drafts(session);
}

Drafts::Drafts(Session* session)
    : QObject(session)
    , session_(session) {
    UnsentWork::add(this, [this] {
        // Drafts of the account signed in by name; another account's only as
        // such, so that nobody else learns what they were.
        UnsentWork::Lines lines;
        // An empty key leaves just the account's prefix. For id 7, "user 7: assignment:a/12" is
        // shown as "assignment:a/12"; the colon after the id keeps account 1 from matching drafts
        // of account 12.
        const QString mine = _own(QString());
        bool others = false;
        for (const QString& key : std::as_const(order_)) {
            if (!key.startsWith(mine)) {
                others = true;
                continue;
            }
            const QString shown = key.mid(mine.size()); // as forms on show say it
            if (const auto it = handIns_.constFind(key); it != handIns_.cend())
                lines.append({shown, u"Your work for “"_s + it->title + u"”"_s});
            else if (const auto r = reasons_.constFind(key); r != reasons_.cend())
                lines.append({shown, u"Your reason for missing “"_s + r->classTitle + u"”"_s});
        }
        // One line stands for the other accounts' drafts, however many there are.
        if (others)
            lines.append({u"others"_s, u"Work of another account signed in earlier"_s});
        return lines;
    });
}

// With nobody signed in the id is empty and the prefix is "user : ", which does not match the keys
// of an account that has an id.
QString Drafts::_own(const QString& key) const {
    const QString user = session_->me() ? Me::of(*session_).id : QString();
    return u"user "_s + user + u": "_s + key;
}

QString Drafts::handInKey(const QString& slug, qint64 id) {
    return u"assignment:"_s + slug + u'/' + QString::number(id);
}

QString Drafts::reasonKey(qint64 absenceId) {
    return u"absence:"_s + QString::number(absenceId);
}

std::optional<HandInDraft> Drafts::handIn(const QString& slug, qint64 id) const {
    const auto it = handIns_.constFind(_own(handInKey(slug, id)));
    return it == handIns_.cend() ? std::nullopt : std::optional(*it);
}

void Drafts::keepHandIn(const QString& slug, qint64 id, HandInDraft draft) {
    const QString key = _own(handInKey(slug, id));
    handIns_.insert(key, std::move(draft));
    // Removing the key first moves a draft that is kept again to the end instead of listing it
    // twice; insert() has already replaced its content.
    order_.removeAll(key);
    order_.append(key);
}

void Drafts::dropHandIn(const QString& slug, qint64 id) {
    const QString key = _own(handInKey(slug, id));
    handIns_.remove(key);
    order_.removeAll(key);
}

std::optional<ReasonDraft> Drafts::reason(qint64 absenceId) const {
    const auto it = reasons_.constFind(_own(reasonKey(absenceId)));
    return it == reasons_.cend() ? std::nullopt : std::optional(*it);
}

void Drafts::keepReason(qint64 absenceId, ReasonDraft draft) {
    const QString key = _own(reasonKey(absenceId));
    reasons_.insert(key, std::move(draft));
    order_.removeAll(key);
    order_.append(key);
}

void Drafts::dropReason(qint64 absenceId) {
    const QString key = _own(reasonKey(absenceId));
    reasons_.remove(key);
    order_.removeAll(key);
}

QCoro::Task<DraftChoice> askToKeepDraft(QWidget* context, QString body) {
    AskText text{.title = u"Keep your draft?"_s,
                 .body = std::move(body),
                 .choices = {{u"Discard"_s, u"discard"_s},
                             {u"Cancel"_s, u"cancel"_s},
                             {u"Keep draft"_s, u"keep"_s, true}}};
    const QString answer = co_await ask(context, std::move(text));
    if (answer == u"keep"_s)
        co_return DraftChoice::keep;
    if (answer == u"discard"_s)
        co_return DraftChoice::discard;
    // An answer other than the two above counts as staying, so an empty one neither discards the
    // draft nor leaves the page.
    co_return DraftChoice::stay;
}
