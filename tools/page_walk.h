#pragma once
// Walking the app's pages as a person would, shared by the screenshot tour and
// the long-use benchmark: the demo accounts, signing in (with the two-step code
// when asked), waiting for a page to settle, clicking by object name, and going
// through every page of the signed-in shell's sidebar.

#include "platform/platform.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;
class Session;

namespace PageWalk {

struct Account {
    QString email;
    QString password;
    QString label; // what kind of account
};

// One account of each kind the demo service has.
const QList<Account>& accounts();

// Tokens kept in memory for the run.
class MemoryStore : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QHash<QString, QString> values;
};

// Opens nothing.
class NoOpener : public UrlOpener {
public:
    QCoro::Task<bool> open(QUrl) override { co_return true; }
};

// Waits until no spinner shows in `window` (at most a few seconds), then a little
// longer for paints to settle.
QCoro::Task<> settle(QPointer<QWidget> window);

// Clicks the visible button-like widget named `objectName` in `window`; false when there is none.
bool click(QWidget* window, const QString& objectName);
// The same for the first visible widget whose name starts with `prefix`.
bool clickFirst(QWidget* window, const QString& prefix);
// Opens the row titled `title` (the first row when empty) of a visible list of
// rows named `listName` in `window`, as a click on it does; false when there is none.
bool openRow(QWidget* window, const QString& listName, const QString& title = {});

// The current two-step code of `email`, from the demo service's program.
QCoro::Task<QString> totp(QString demoBinary, QString db, QString email);

// Signs `session` in as `account`, with the two-step code when one is asked for;
// `beforeCode` runs while the code page shows. Service errors throw ApiException.
QCoro::Task<> signIn(Session* session, Account account, QString demoBinary, QString db,
                     std::function<QCoro::Task<>()> beforeCode = {});

// Shows home and then every other page of the shell's sidebar in `window`,
// settling on each and calling `visit(key, label)`; back to home at the end.
// False when `window` shows no signed-in shell.
QCoro::Task<bool> rootPages(QPointer<QWidget> window,
                            std::function<QCoro::Task<>(QString key, QString label)> visit);

} // namespace PageWalk
