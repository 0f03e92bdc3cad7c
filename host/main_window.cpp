#include "host/main_window.h"

#include "ui/dialogs.h"
#include "ui/unsent_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QSettings>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {
const QString geometryKey = QStringLiteral("window/geometry");
}

MainWindow::MainWindow(QSettings* settings, QWidget* parent)
    : QMainWindow(parent)
    , settings_(settings) {
    setWindowTitle(QStringLiteral("ORLAVI"));
    setMinimumSize(980, 660);
    resize(firstSize);
    // A placement saved on a screen that is gone is moved back onto one by Qt.
    restoreGeometry(settings_->value(geometryKey).toByteArray());
}

void MainWindow::bringForward() {
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    if (QWindow* handle = windowHandle())
        handle->requestActivate();
}

void MainWindow::quitForGood() {
    quitting_ = true;
    if (const QStringList lost = UnsentWork::lines(); !endAgreed_ && !lost.isEmpty()) {
        _askToEnd(lost);
        return;
    }
    if (isVisible())
        close();
    QApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    settings_->setValue(geometryKey, saveGeometry());
    if (!quitting_ && keepsRunning_ && keepsRunning_()) {
        // Hidden, not closed: the last window closing would end the program,
        // and what was typed lives on with it.
        event->ignore();
        hide();
        return;
    }
    // The program ends with this window: drafts and work on its way go with it.
    if (const QStringList lost = UnsentWork::lines(); !endAgreed_ && !lost.isEmpty()) {
        event->ignore();
        _askToEnd(lost);
        return;
    }
    QMainWindow::closeEvent(event);
}

QCoro::Task<> MainWindow::_askToEnd(QStringList lost) {
    if (asking_ || !centralWidget())
        co_return;
    QPointer<MainWindow> self = this;
    asking_ = true;
    bringForward(); // the question needs a window to be seen in
    QString body = u"This has not been sent, and is lost when ORLAVI closes:"_s;
    for (const QString& line : std::as_const(lost))
        body += u"\n• "_s + line;
    AskText text{.title = u"Close ORLAVI?"_s,
                 .body = body,
                 .choices = {{u"Close ORLAVI"_s, u"close"_s}, {u"Stay"_s, u"stay"_s, true}}};
    const QString answer = co_await ask(centralWidget(), std::move(text));
    if (!self)
        co_return;
    asking_ = false;
    if (answer != u"close"_s) {
        quitting_ = false;
        co_return;
    }
    endAgreed_ = true;
    if (quitting_)
        quitForGood();
    else
        close();
}
