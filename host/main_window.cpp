#include "host/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSettings>
#include <QWindow>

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
    if (isVisible())
        close();
    QApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    settings_->setValue(geometryKey, saveGeometry());
    if (!quitting_ && keepsRunning_ && keepsRunning_()) {
        // Hidden, not closed: the last window closing would end the program.
        event->ignore();
        hide();
        return;
    }
    QMainWindow::closeEvent(event);
}
