#pragma once
// Work typed or picked and not yet sent, kept for the run only (in memory,
// never on disk: the program keeps nothing of its own beyond the token), so
// that opening the same assignment or missed class again brings it back until
// it is sent or discarded. One store per session; each draft belongs to the
// account that made it, and only that account (signed in again, or back from
// a child's profile) is given it back.
//
//   Drafts* drafts = Drafts::of(session);
//   drafts->keepHandIn(slug, id, draft);
//   if (const auto kept = drafts->handIn(slug, id)) ...
//   drafts->dropHandIn(slug, id);      // sent or discarded

#include "api/upload_file.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;
class Session;

// The answer to "Keep your draft?", asked when a page with a draft is left.
enum class DraftChoice { keep, discard, stay };
// Asks it over `context` with `body` saying what was not sent; Escape or a
// click outside stays.
QCoro::Task<DraftChoice> askToKeepDraft(QWidget* context, QString body);

// A hand-in not yet handed in, and the hand-in it was begun on.
struct HandInDraft {
    QString title; // the assignment's, for the question before closing
    QString body;
    QList<UploadFile> picked;
    QList<qint64> removed;
    qint64 baseRevision = 0; // the submission's revision when the form opened; 0 for none
    std::optional<QString> baseSubmittedAt;
};

// A reason for a missed class not yet sent.
struct ReasonDraft {
    QString classTitle;
    std::optional<QString> chosen;
    QString note;
};

class Drafts : public QObject {
    Q_OBJECT
public:
    // The store of `session`, made with it the first time.
    static Drafts* of(Session* session);

    std::optional<HandInDraft> handIn(const QString& slug, qint64 id) const;
    void keepHandIn(const QString& slug, qint64 id, HandInDraft draft);
    void dropHandIn(const QString& slug, qint64 id);

    std::optional<ReasonDraft> reason(qint64 absenceId) const;
    void keepReason(qint64 absenceId, ReasonDraft draft);
    void dropReason(qint64 absenceId);

    // Keys under which a form on show says the same work (see UnsentWork).
    static QString handInKey(const QString& slug, qint64 id);
    static QString reasonKey(qint64 absenceId);

private:
    explicit Drafts(Session* session);
    // The key of the signed-in account's draft (its id, then `key`).
    QString _own(const QString& key) const;

    Session* session_;
    QHash<QString, HandInDraft> handIns_;
    QHash<QString, ReasonDraft> reasons_;
    QStringList order_; // keys in the order kept, for the question before closing
};
