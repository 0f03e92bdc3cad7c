/*
 * Sends notes to the freedesktop server over D-Bus and falls back to a tray message when the bus
 * is not connected or a call gets no usable reply. show() connects on first use, asks the server's
 * capabilities, shapes the note to them and sends it. Ids from the server are kept in shown_,
 * while the single tray message has its id in trayNote_; both kinds end in the same actionInvoked
 * and closed signals. The coroutines can outlive the object, so after each wait they check a
 * QPointer to it before touching members.
 */
#include "host/desktop_notifier.h"

#include "host/desktop_tray.h"
#include "ui/theme.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString objectPath = u"/org/freedesktop/Notifications"_s;
const QString interfaceName = u"org.freedesktop.Notifications"_s;
// The installed desktop entry, so the desktop can group the notes under the program.
const QString desktopEntry = u"example.orlavi.Orlavi"_s;

// How one kind of note looks: glyph, its colour and the disc's fill for the drawn icon, the PNG's
// name inside the icon folder, and the category hint sent to the server.
struct KindLook {
    QString glyph;
    QColor color;
    QColor fill;
    QString file;
    QString category;
};

KindLook _look(DesktopNote::Kind kind) {
    switch (kind) {
    case DesktopNote::Kind::liveClass:
        return {u"videocam"_s, Brand::red, Brand::redSoft, u"live-class.png"_s, u"x-orlavi.live-class"_s};
    case DesktopNote::Kind::alerts:
        return {u"notifications_active"_s, Brand::blue, Brand::blueSoft, u"alerts.png"_s,
                u"x-orlavi.alerts"_s};
    case DesktopNote::Kind::workDue:
        return {u"assignment"_s, Brand::amber, Brand::amberSoft, u"work-due.png"_s, u"x-orlavi.work-due"_s};
    case DesktopNote::Kind::testTime:
        return {u"timer"_s, Brand::errorRed, Brand::redSoft, u"test-time.png"_s, u"x-orlavi.test-time"_s};
    }
    return {};
}

// The kind's icon: its Material glyph on a round soft fill, 96 pixels across.
QImage _drawIcon(const KindLook& look) {
    constexpr int size = 96;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.fill);
    p.drawEllipse(QRectF(0, 0, size, size));
    // 96 * 5 / 8 gives a 60 pixel glyph, drawn at (96 - 60) / 2 = 18 from the left and top, which
    // centres it on the disc.
    const int glyph = size * 5 / 8;
    const QPixmap mark = Brand::icon(look.glyph, look.color, glyph).pixmap(glyph, glyph);
    p.drawPixmap((size - glyph) / 2, (size - glyph) / 2, mark);
    return image;
}

// True for an error reply, which is also how a timed-out call ends, and for a reply without
// arguments. Callers rely on this before they take the first argument with constFirst().
bool _isServerMissing(const QDBusMessage& reply) {
    return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty();
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(DesktopTray* tray, QString iconFolder, QString busAddress,
                                         QObject* parent)
    : Notifier(parent)
    , busAddress_(std::move(busAddress))
    , iconFolder_(std::move(iconFolder)) {
    setTray(tray);
}

void FreedesktopNotifier::setTray(DesktopTray* tray) {
    // Drops the old tray's click connection, or a click there would still act on the current tray
    // note.
    if (tray_)
        disconnect(tray_, nullptr, this, nullptr);
    tray_ = tray;
    if (tray_)
        connect(tray_, &DesktopTray::messageClicked, this, &FreedesktopNotifier::_trayClicked);
}

FreedesktopNotifier::~FreedesktopNotifier() {
    // Only a connection opened for a given address belongs to this object. The session bus
    // connection is shared by the whole process and stays open.
    if (bus_ && !busAddress_.isEmpty())
        QDBusConnection::disconnectFromBus(bus_->name());
}

// Connects on the first call and keeps the result, even a failed one, so the attempt is made once
// per notifier. The object's address in the connection name keeps two notifiers in one process
// from sharing a private connection.
QDBusConnection& FreedesktopNotifier::_bus() {
    if (!bus_) {
        bus_ = busAddress_.isEmpty()
                   ? QDBusConnection::sessionBus()
                   : QDBusConnection::connectToBus(busAddress_, u"orlavi-notifier-%1"_s.arg(quintptr(this)));
        if (bus_->isConnected()) {
            // Matched to whichever program owns the server's name, now or later.
            bus_->connect(service, objectPath, interfaceName, u"ActionInvoked"_s, this,
                          SLOT(_actionInvoked(uint, QString)));
            bus_->connect(service, objectPath, interfaceName, u"NotificationClosed"_s, this,
                          SLOT(_closed(uint, uint)));
        }
    }
    return *bus_;
}

bool FreedesktopNotifier::hasTray() const {
    return tray_ && tray_->isShown();
}

// Gives the server's capability list, from the cache after the first answer. An empty result means
// either that no server answered or that it listed nothing.
QCoro::Task<QStringList> FreedesktopNotifier::_capabilities() {
    if (capabilities_)
        co_return *capabilities_;
    QPointer<FreedesktopNotifier> self = this;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, objectPath, interfaceName, u"GetCapabilities"_s);
    const QDBusPendingCall pending = _bus().asyncCall(call, callTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return {};
    if (_isServerMissing(reply))
        co_return {}; // asked again with the next note: a server may start meanwhile
    capabilities_ = reply.arguments().constFirst().toStringList();
    co_return *capabilities_;
}

QString FreedesktopNotifier::_iconFor(DesktopNote::Kind kind) {
    if (iconFolder_.isEmpty())
        return {};
    // Only a successful write is cached, so a failed one is tried again with the next note of that
    // kind.
    if (const auto found = icons_.constFind(int(kind)); found != icons_.constEnd())
        return *found;
    const KindLook look = _look(kind);
    QDir().mkpath(iconFolder_);
    QFile::setPermissions(iconFolder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = QDir(iconFolder_).filePath(look.file);
    // Written aside and renamed over the old one: a link planted in its place is
    // replaced, never followed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !_drawIcon(look).save(&file, "PNG") || !file.commit())
        return {};
    const QString url = QUrl::fromLocalFile(path).toString();
    icons_.insert(int(kind), url);
    return url;
}

// Returns the id of the shown note, or 0 when nothing could show it. The note is taken by value
// because the coroutine's frame must own it across the waits.
QCoro::Task<quint32> FreedesktopNotifier::show(DesktopNote note) {
    QPointer<FreedesktopNotifier> self = this;
    if (!_bus().isConnected())
        co_return _showInTray(note);
    const QStringList capabilities = co_await _capabilities();
    if (!self)
        co_return quint32(0);
    // Service texts are plain text: a server that reads markup in the body gets them escaped.
    const bool markup = capabilities.contains(u"body-markup"_s);
    const QString body = markup ? note.body.toHtmlEscaped() : note.body;
    QStringList actions;
    // An empty list may just mean that the question failed, so the buttons are sent in that case
    // too. The protocol wants them flat, as key, label, key, label.
    if (capabilities.isEmpty() || capabilities.contains(u"actions"_s))
        for (const DesktopNote::Action& action : note.actions)
            actions << action.key << action.label;
    const KindLook look = _look(note.kind);
    const QString icon = _iconFor(note.kind);
    QVariantMap hints;
    // The urgency hint must travel as a D-Bus byte, hence uchar: 2 is critical, for test time, and
    // 1 is normal.
    hints.insert(u"urgency"_s, QVariant::fromValue(uchar(note.kind == DesktopNote::Kind::testTime ? 2 : 1)));
    hints.insert(u"desktop-entry"_s, desktopEntry);
    hints.insert(u"category"_s, look.category);
    if (!icon.isEmpty())
        hints.insert(u"image-path"_s, icon);

    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interfaceName, u"Notify"_s);
    // An id is replaced only while its note is on show. If note 7 has been closed, shown_ no
    // longer holds it and 0 is sent, which asks for a new note.
    const quint32 replaces = shown_.contains(note.replaces) ? note.replaces : 0;
    // The casts and the argument order must match the signature of Notify; -1 leaves the display
    // time to the server.
    call << u"ORLAVI"_s << uint(replaces) << icon << note.title << body << actions << hints << int(-1);
    const QDBusPendingCall pending = _bus().asyncCall(call, callTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return quint32(0);
    if (_isServerMissing(reply)) {
        // Forgets the old answer, as a server that starts later may have other capabilities.
        capabilities_.reset();
        co_return _showInTray(note);
    }
    const quint32 id = reply.arguments().constFirst().toUInt();
    // From here on the signal handlers accept this id.
    if (id != 0)
        shown_.insert(id);
    co_return id;
}

quint32 FreedesktopNotifier::_showInTray(const DesktopNote& note) {
    if (!tray_ || !tray_->isShown())
        return 0;
    const QImage image = _drawIcon(_look(note.kind));
    tray_->showMessage(note.title, note.body, QIcon(QPixmap::fromImage(image)));
    // The tray shows one message at a time, without buttons: a click does the note's first action.
    if (trayNote_ != 0)
        emit closed(trayNote_);
    trayNote_ = nextTrayId_++;
    trayNoteAction_ = note.actions.isEmpty() ? u"default"_s : note.actions.constFirst().key;
    return trayNote_;
}

void FreedesktopNotifier::_trayClicked() {
    if (trayNote_ == 0)
        return;
    // Cleared before the signals go out: a handler that calls close(id) then finds no match, and
    // closed is emitted once.
    const quint32 id = std::exchange(trayNote_, 0);
    emit actionInvoked(id, trayNoteAction_);
    emit closed(id);
}

void FreedesktopNotifier::close(quint32 id) {
    // The id alone tells the two kinds apart: 0x80000000 and above is the tray's. Here closing a
    // tray note forgets it and reports it closed, without a call to the tray icon.
    if (id >= firstTrayId) {
        if (id == trayNote_) {
            trayNote_ = 0;
            emit closed(id);
        }
        return;
    }
    // Tests bus_ directly instead of calling _bus(), so that closing a note never opens a
    // connection.
    if (!shown_.contains(id) || !bus_ || !bus_->isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, objectPath, interfaceName, u"CloseNotification"_s);
    call << uint(id);
    // The server answers with NotificationClosed, which forgets the id.
    bus_->asyncCall(call, callTimeoutMs);
}

void FreedesktopNotifier::_actionInvoked(uint id, const QString& key) {
    // The server's signals can also concern other programs' notes, so unknown ids are ignored.
    if (shown_.contains(id))
        emit actionInvoked(id, key);
}

void FreedesktopNotifier::_closed(uint id, uint) {
    // remove() is true just once per id, so a repeated signal emits nothing.
    if (shown_.remove(id))
        emit closed(id);
}
