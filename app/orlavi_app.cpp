#include "app/orlavi_app.h"

#include "app/log.h"
#include "records/shell.h"
#include "session/session.h"
#include "shell/shell.h"
#include "sign_in/sign_in.h"
#include "ui/announce.h"
#include "ui/dialogs.h"
#include "ui/error_panel.h"
#include "ui/spinner.h"

#include <QApplication>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

OrlaviApp::View _viewOf(const Session& s) {
    if (!s.ready())
        return OrlaviApp::View::starting;
    if (s.offline())
        return OrlaviApp::View::offline;
    if (s.needsCode())
        return OrlaviApp::View::code;
    if (!s.me())
        return OrlaviApp::View::signedOut;
    return OrlaviApp::View::signedIn;
}

// The notice in force, or the default sentence when there is none (or it is blank).
QString _offlineMessage(const Session& s) {
    const auto& notice = s.notice();
    if (notice && !notice->trimmed().isEmpty())
        return *notice;
    return QStringLiteral("Could not reach ORLAVI.");
}

QWidget* _centred(QWidget* child) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

OrlaviApp::OrlaviApp(Session* session, QWidget* parent)
    : QWidget(parent)
    , session_(session) {
    setObjectName(QStringLiteral("orlavi-app"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    connect(session_, &Session::changed, this, &OrlaviApp::_sync);
    _sync();
}

void OrlaviApp::_sync() {
    const View view = _viewOf(*session_);
    QString key = QString::number(int(view));
    if (view == View::signedIn)
        key += u':' + Me::of(*session_).id;
    if (current_ && key == shownKey_) {
        // Still offline after a retry: the panel stays, with the sentence now in force.
        if (auto* panel = qobject_cast<ErrorPanel*>(current_.data()); panel && view == View::offline) {
            panel->setMessage(_offlineMessage(*session_));
            Announce::changed(panel);
        }
        return;
    }
    shownKey_ = key;
    const bool wasStarting = current_ && view_ == View::starting;
    view_ = view;
    // The keyboard goes on in the new view (a shell's page, not its top bar):
    // meanwhile the gate holds the focus, so that it never lands elsewhere.
    const bool hadFocus = current_ && current_->isAncestorOf(QApplication::focusWidget());
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    QWidget* next = _build(view);
    stack_->addWidget(next);
    stack_->setCurrentWidget(next);
    if (current_) {
        stack_->removeWidget(current_);
        current_->hide();
        current_->deleteLater();
    }
    current_ = next;
    if (auto* shell = qobject_cast<Shell*>(next); shell && (hadFocus || !QApplication::focusWidget()))
        shell->takeFocus();
    // The start-up spinner gave way: said for whoever cannot see it go (the
    // offline panel says its own words as it appears).
    if (wasStarting && view != View::offline && isVisible())
        Announce::say(this, QStringLiteral("Loaded"));
    _openWaitingLink();
}

void OrlaviApp::open(const AppLink& link) {
    qCDebug(lcApp) << "link:" << link.toString();
    waitingLink_ = link;
    _openWaitingLink();
}

void OrlaviApp::_openWaitingLink() {
    auto* shell = qobject_cast<Shell*>(current_.data());
    if (!waitingLink_ || view_ != View::signedIn || !shell)
        return;
    const AppLink link = *std::exchange(waitingLink_, std::nullopt);
    qCDebug(lcApp) << "opening link:" << link.toString();
    shell->open(link);
}

void OrlaviApp::refuseLink() {
    qCDebug(lcApp) << "a link that does not read was refused";
    toast(this, QStringLiteral("That link could not be opened."));
}

QWidget* OrlaviApp::_build(View view) {
    switch (view) {
    case View::starting: {
        auto* page = _centred(new Spinner);
        page->setObjectName(QStringLiteral("starting"));
        return page;
    }
    case View::offline: {
        const QString message = _offlineMessage(*session_);
        QPointer<Session> session = session_;
        // Retrying keeps this panel until restore has finished and notified.
        auto* panel = new ErrorPanel(message, [session]() -> QCoro::Task<> {
            return session ? session->restore() : []() -> QCoro::Task<> { co_return; }();
        });
        panel->setObjectName(QStringLiteral("offline"));
        Announce::mark(panel, Announce::Kind::alert);
        return panel;
    }
    // Made as children from the start: moving a built page to its parent
    // restyles every widget in it.
    case View::code:
        return new CodePage(session_, this);
    case View::signedOut:
        return new SignInPage(session_, this);
    case View::signedIn:
        return new Shell(session_, this);
    }
    return new QWidget;
}
