#pragma once
// The root of the app: a gate that shows exactly one of the spinner, the offline
// panel, the code page, the sign-in page or the signed-in shell, chosen from the
// Session each time it notifies. The view is swapped only when what it shows
// changes (for the shell: when the user's id changes), so a notification that
// leaves the state as it was keeps what is typed and the shell's current page.

#include "orlavi_export.h"
#include "platform/app_link.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QStackedLayout;
class Session;

class ORLAVI_EXPORT OrlaviApp : public QWidget {
    Q_OBJECT
public:
    enum class View { starting, offline, code, signedOut, signedIn };
    Q_ENUM(View)

    explicit OrlaviApp(Session* session, QWidget* parent = nullptr);

    Session* session() const { return session_; }
    View view() const { return view_; }
    QWidget* current() const { return current_; }

    // Opens a link in the signed-in shell. Until someone is signed in it waits
    // (the latest one given), and opens once the shell is there.
    void open(const AppLink& link);
    // A link that could not be read: a notice says so, naming nothing of it.
    void refuseLink();
    const std::optional<AppLink>& waitingLink() const { return waitingLink_; }

private:
    void _sync();
    QWidget* _build(View view);
    void _openWaitingLink();

    Session* session_;
    QStackedLayout* stack_;
    QPointer<QWidget> current_;
    View view_ = View::starting;
    QString shownKey_; // view + user id of what is on show
    std::optional<AppLink> waitingLink_;
};
