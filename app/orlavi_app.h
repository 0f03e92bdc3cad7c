#pragma once
// The root of the app: a gate that shows exactly one of the spinner, the offline
// panel, the code page, the sign-in page or the signed-in shell, chosen from the
// Session each time it notifies. The view is swapped only when what it shows
// changes (for the shell: when the user's id changes), so a notification that
// leaves the state as it was keeps what is typed and the shell's current page.

#include "orlavi_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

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

private:
    void _sync();
    QWidget* _build(View view);

    Session* session_;
    QStackedLayout* stack_;
    QPointer<QWidget> current_;
    View view_ = View::starting;
    QString shownKey_; // view + user id of what is on show
};
