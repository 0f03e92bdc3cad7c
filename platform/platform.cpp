/*
 * Holds the process-wide set of platform services and hands out plain pointers to them. The
 * getters and setters all go through one static registry, which owns the objects: a setter
 * destroys the service it replaces, so a pointer fetched earlier must not be used after that. The
 * folders and the notification preferences get a default on first request, while the other getters
 * return null until something is registered.
 */
#include "platform/platform.h"

#include "platform/notification_settings.h"
#include "platform/notifier.h"
#include "platform/printing.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {

class QtStandardFolders : public StandardFolders {
public:
    QString appSupport() const override {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    QString downloads() const override {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // Qt answers an empty string when it can determine no download folder; the home directory
        // keeps callers from building a path on nothing.
        return dir.isEmpty() ? QDir::homePath() : dir;
    }
    QString temp() const override { return QDir::tempPath(); }
};

// Deleting through these pointers needs the complete types, so the headers of the printer, the
// notifier and the preferences, which platform.h only forward-declares, must stay included here.
struct Registry {
    std::unique_ptr<CredentialStore> store;
    std::unique_ptr<FileChooser> chooser;
    std::unique_ptr<UrlOpener> opener;
    std::unique_ptr<StandardFolders> folders;
    std::unique_ptr<DocumentPrinter> printer;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<NotificationPreferences> preferences;
};

Registry& _registry() {
    // Built on the first call, so a setter works even while other static objects are still being
    // initialised.
    static Registry registry;
    return registry;
}

} // namespace

QCoro::Task<bool> UrlOpener::reveal(QString path) {
    // Drops the file name without looking at the disk: "/home/ada/report.pdf" opens "/home/ada".
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    const bool opened = co_await open(folder);
    co_return opened;
}

CredentialStore* Platform::credentialStore() {
    return _registry().store.get();
}
FileChooser* Platform::fileChooser() {
    return _registry().chooser.get();
}
UrlOpener* Platform::urlOpener() {
    return _registry().opener.get();
}

DocumentPrinter* Platform::printer() {
    return _registry().printer.get();
}

StandardFolders* Platform::folders() {
    auto& r = _registry();
    if (!r.folders)
        r.folders = std::make_unique<QtStandardFolders>();
    return r.folders.get();
}

Notifier* Platform::notifier() {
    return _registry().notifier.get();
}

NotificationPreferences* Platform::notificationPreferences() {
    auto& r = _registry();
    // Also runs again after nullptr was set. A later setNotificationPreferences() destroys this
    // default along with its listeners' connections, so register the real one before anything
    // connects to changed().
    if (!r.preferences)
        r.preferences = std::make_unique<NotificationPreferences>();
    return r.preferences.get();
}

void Platform::setCredentialStore(CredentialStore* store) {
    // The pointer must come from new and must not be the one already held, since reset() deletes
    // the old object.
    _registry().store.reset(store);
}
void Platform::setFileChooser(FileChooser* chooser) {
    _registry().chooser.reset(chooser);
}
void Platform::setUrlOpener(UrlOpener* opener) {
    _registry().opener.reset(opener);
}
void Platform::setFolders(StandardFolders* folders) {
    _registry().folders.reset(folders);
}
void Platform::setPrinter(DocumentPrinter* printer) {
    _registry().printer.reset(printer);
}
void Platform::setNotifier(Notifier* notifier) {
    _registry().notifier.reset(notifier);
}
void Platform::setNotificationPreferences(NotificationPreferences* preferences) {
    _registry().preferences.reset(preferences);
}
