/*
 * Draws the tray icon with its unread badge and turns clicks on the icon, its menu and its
 * messages into signals. The unread count is stored even while the icon is hidden, but the
 * pictures and the tooltip are rebuilt only by _sync(), when the icon is about to be shown or the
 * count changes while it is visible.
 */
#include "host/desktop_tray.h"

#include "ui/theme.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

// The host's pictures are compiled into a static library, whose resources are
// registered only when asked for.
static void _initHostResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // the unnamed one below.
    Q_INIT_RESOURCE(host);
}

namespace {

// 99 stays "99" and 100 becomes "99+", which bounds the badge's width.
QString _countText(qint64 count) {
    return count > 99 ? u"99+"_s : QString::number(count);
}

// The program's icon, with the unread count in a red badge at its top right.
QIcon _iconWith(qint64 unread) {
    QIcon icon;
    // One picture per size, so that the badge is drawn for each size rather than scaled with the
    // icon.
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap base = QPixmap(u":/host/orlavi-64.png"_s)
                           .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (unread > 0) {
            QPainter p(&base);
            p.setRenderHint(QPainter::Antialiasing);
            const QString text = _countText(unread);
            QFont font = Brand::body(qMax(7, size * 3 / 8), QFont::Bold);
            p.setFont(font);
            const int height = qMax(9, size / 2);
            // Never narrower than high, so one digit gives a circle and longer text a pill. At
            // size 64 the height is 32 and the width is the text's plus 16; at size 16 the
            // minimums apply, font 7 and height 9.
            const int width = qMax(height, QFontMetrics(font).horizontalAdvance(text) + height / 2);
            const QRectF badge(size - width, 0, width, height);
            p.setPen(Qt::NoPen);
            p.setBrush(Brand::red);
            p.drawRoundedRect(badge, height / 2.0, height / 2.0);
            p.setPen(Qt::white);
            p.drawText(badge, Qt::AlignCenter, text);
        }
        icon.addPixmap(base);
    }
    return icon;
}

} // namespace

DesktopTray::DesktopTray(QObject* parent)
    : QObject(parent)
    , icon_(new QSystemTrayIcon(this))
    , menu_(new QMenu) {
    _initHostResources();
    QAction* open = menu_->addAction(u"Open ORLAVI"_s);
    open->setObjectName(u"tray-open"_s);
    connect(open, &QAction::triggered, this, &DesktopTray::openRequested);
    menu_->addSeparator();
    QAction* quit = menu_->addAction(u"Quit"_s);
    quit->setObjectName(u"tray-quit"_s);
    connect(quit, &QAction::triggered, this, &DesktopTray::quitRequested);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit openRequested();
    });
    connect(icon_, &QSystemTrayIcon::messageClicked, this, &DesktopTray::messageClicked);
}

DesktopTray::~DesktopTray() {
    // The menu has no parent and setContextMenu() does not take ownership, so it is deleted here.
    delete menu_;
}

bool DesktopTray::isShown() const {
    return icon_->isVisible();
}

bool DesktopTray::showIfAvailable() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // Before show(), so the icon appears with its picture and the count stored so far.
    _sync();
    icon_->show();
    return true;
}

void DesktopTray::setUnread(qint64 count) {
    // A negative count is taken as 0. An unchanged count returns early and saves redrawing five
    // pictures.
    count = qMax<qint64>(0, count);
    if (count == unread_)
        return;
    unread_ = count;
    if (icon_->isVisible())
        _sync(); // drawn only where there is a tray to show it
}

QString DesktopTray::toolTip() const {
    if (unread_ == 0)
        return u"ORLAVI"_s;
    // Gives the exact number even where the badge says "99+": 1 reads "1 unread alert", 120 reads
    // "120 unread alerts".
    return u"ORLAVI · %1 unread alert%2"_s.arg(QString::number(unread_), unread_ == 1 ? u""_s : u"s"_s);
}

void DesktopTray::showMessage(const QString& title, const QString& body, const QIcon& icon) {
    icon_->showMessage(title, body, icon);
}

void DesktopTray::_sync() {
    icon_->setIcon(_iconWith(unread_));
    icon_->setToolTip(toolTip());
}
