#include "platform/platform.h"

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
        return dir.isEmpty() ? QDir::homePath() : dir;
    }
    QString temp() const override { return QDir::tempPath(); }
};

struct Registry {
    std::unique_ptr<CredentialStore> store;
    std::unique_ptr<FileChooser> chooser;
    std::unique_ptr<UrlOpener> opener;
    std::unique_ptr<StandardFolders> folders;
};

Registry& _registry() {
    static Registry registry;
    return registry;
}

} // namespace

QCoro::Task<bool> UrlOpener::reveal(QString path) {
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

StandardFolders* Platform::folders() {
    auto& r = _registry();
    if (!r.folders)
        r.folders = std::make_unique<QtStandardFolders>();
    return r.folders.get();
}

void Platform::setCredentialStore(CredentialStore* store) {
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
