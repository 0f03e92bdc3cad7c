#pragma once
// Handing this computer to a child under the child's own profile: asking for
// the child's PIN, and the account page's block of the profiles a parent may open.
//
//   from an "Open profile" button:   openChildProfile(this, session, child.profile());

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class Session;
struct ChildProfile;

// "Children's profiles on this PC": the child profiles a parent may open here,
// each with "Open profile". Loads its own list; takes no room when it is empty.
class ChildProfiles : public QWidget {
    Q_OBJECT
public:
    explicit ChildProfiles(Session* session, QWidget* parent = nullptr);

private:
    QWidget* _build(const QList<ChildProfile>& profiles);

    Session* session_;
    bool empty_ = false;
};

// Asks for the child's profile PIN and has the session open the child's profile.
// Nothing is sent when the dialog is cancelled or closes empty; a service error
// shows as a notice while `context` is still shown.
QCoro::Task<> openChildProfile(QWidget* context, Session* session, ChildProfile child);
