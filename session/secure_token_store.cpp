#include "session/secure_token_store.h"
#include "session/log.h"

#include "platform/platform.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// Runs small file work on a pool thread so the user interface never waits on the disk.
template <typename T, typename Work>
QFuture<T> _offThread(Work work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->addResult(T{});
        }
        promise->finish();
    });
    return future;
}

QString _fallbackFile(const QString& folder, const QString& key) { return folder + u'/' + key + u".dat"_s; }

// The value an older version left in a file, trimmed; nullopt when there is none.
QFuture<std::optional<QString>> _readFallback(QString key) {
    const QString folder = Platform::folders()->appSupport();
    return _offThread<std::optional<QString>>([folder, key]() -> std::optional<QString> {
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return std::nullopt;
        QFile file(_fallbackFile(folder, key));
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(file.readAll()).trimmed();
    });
}

QFuture<bool> _deleteFallback(QString key) {
    const QString folder = Platform::folders()->appSupport();
    return _offThread<bool>([folder, key] {
        if (folder.isEmpty())
            return false;
        const QString path = _fallbackFile(folder, key);
        return QFile::exists(path) && QFile::remove(path);
    });
}

} // namespace

QCoro::Task<std::optional<QString>> SecureTokenStore::read(QString key) {
    if (auto it = memory_->constFind(key); it != memory_->constEnd())
        co_return *it;
    if (CredentialStore* store = Platform::credentialStore()) {
        try {
            std::optional<QString> value = co_await store->read(key);
            if (value)
                co_return value;
        } catch (const CredentialStoreError& e) {
            qCDebug(lcSession) << "credential store could not be read:" << e.what();
            // Falls through to the file of older versions.
        }
    }
    co_return co_await _readFallback(key);
}

QCoro::Task<> SecureTokenStore::write(QString key, std::optional<QString> value) {
    const auto memory = memory_; // outlives this store if the session goes first
    CredentialStore* store = Platform::credentialStore();
    if (value) {
        bool stored = false;
        if (store) {
            try {
                co_await store->write(key, *value);
                stored = true;
            } catch (const CredentialStoreError& e) {
                qCDebug(lcSession) << "credential store could not be written, keeping the sign-in for this run:" << e.what();
            }
        }
        if (stored) {
            memory->remove(key);
        } else {
            // Kept for this run only; never written to a file.
            memory->insert(key, *value);
            co_await _deleteFallback(key);
        }
        co_return;
    }
    if (store) {
        try {
            co_await store->remove(key);
        } catch (const CredentialStoreError&) {
        }
    }
    memory->remove(key);
    co_await _deleteFallback(key);
}
