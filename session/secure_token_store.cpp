#include "session/secure_token_store.h"
#include "session/log.h"

#include "platform/platform.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Runs small file work on a pool thread so the user interface never waits on the disk.
template <typename T, typename Work> QFuture<T> _offThread(Work work) {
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

QString _fallbackFile(const QString& folder, const QString& key) {
    return folder + u'/' + key + u".dat"_s;
}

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

// How one call to the credential store ended, as far as its caller waited.
template <typename T> struct Outcome {
    enum Kind { Done, Failed, TimedOut } kind = TimedOut;
    T value{};
    QString problem = QStringLiteral("no answer within the wait"); // when not done
};

// One call to the store racing the wait: whichever ends first settles it.
template <typename T> struct Race {
    QPromise<Outcome<T>> promise;
    QPointer<QTimer> timer;
    bool settled = false;
    bool timedOut = false;

    void settle(Outcome<T> outcome) {
        if (settled)
            return;
        settled = true;
        if (timer)
            timer->deleteLater();
        promise.addResult(std::move(outcome));
        promise.finish();
    }
};

QCoro::Task<bool> _done(QCoro::Task<> call) {
    co_await call;
    co_return true;
}

// Follows the store's call to its end, however long that takes; a call that
// ran past the wait stops counting as stalled when it ends.
template <typename T>
QCoro::Task<> _follow(QCoro::Task<T> call, std::shared_ptr<Race<T>> race, std::shared_ptr<int> stalled) {
    Outcome<T> outcome;
    try {
        outcome.value = co_await call;
        outcome.kind = Outcome<T>::Done;
    } catch (const std::exception& error) {
        outcome.kind = Outcome<T>::Failed;
        outcome.problem = QString::fromUtf8(error.what());
    } catch (...) {
        outcome.kind = Outcome<T>::Failed;
        outcome.problem = QStringLiteral("unknown failure");
    }
    if (race->timedOut)
        --*stalled;
    race->settle(std::move(outcome));
}

// The outcome of `call`, waiting for it at most `wait`, and not at all while an
// earlier call is stalled.
template <typename T>
QFuture<Outcome<T>> _bounded(QCoro::Task<T> call, std::chrono::milliseconds wait,
                             std::shared_ptr<int> stalled) {
    auto race = std::make_shared<Race<T>>();
    race->promise.start();
    QFuture<Outcome<T>> future = race->promise.future();
    const auto giveUp = [race, stalled] {
        if (race->settled)
            return;
        race->timedOut = true;
        ++*stalled;
        race->settle(Outcome<T>{});
    };
    const bool waitAtAll = *stalled == 0;
    _follow(std::move(call), race, stalled);
    if (!waitAtAll) {
        giveUp();
    } else if (!race->settled) {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, giveUp);
        race->timer = timer;
        timer->start(wait);
    }
    return future;
}

} // namespace

SecureTokenStore::SecureTokenStore(std::chrono::milliseconds wait)
    : wait_(wait) {}

QCoro::Task<std::optional<QString>> SecureTokenStore::read(QString key) {
    if (auto it = memory_->constFind(key); it != memory_->constEnd())
        co_return *it;
    if (CredentialStore* store = Platform::credentialStore()) {
        const Outcome<std::optional<QString>> outcome = co_await _bounded(store->read(key), wait_, stalled_);
        if (outcome.kind == outcome.Done && outcome.value)
            co_return outcome.value;
        if (outcome.kind != outcome.Done)
            qCDebug(lcSession) << "credential store could not be read:" << outcome.problem;
        // Otherwise falls through to the file of older versions.
    }
    co_return co_await _readFallback(key);
}

QCoro::Task<> SecureTokenStore::write(QString key, std::optional<QString> value) {
    const auto memory = memory_; // outlives this store if the session goes first
    CredentialStore* store = Platform::credentialStore();
    if (value) {
        bool stored = false;
        if (store) {
            const Outcome<bool> outcome =
                co_await _bounded(_done(store->write(key, *value)), wait_, stalled_);
            stored = outcome.kind == outcome.Done;
            if (!stored)
                qCDebug(lcSession)
                    << "credential store could not be written, keeping the sign-in for this run:"
                    << outcome.problem;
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
        const Outcome<bool> outcome = co_await _bounded(_done(store->remove(key)), wait_, stalled_);
        Q_UNUSED(outcome); // removed or not, the value is gone from this run
    }
    memory->remove(key);
    co_await _deleteFallback(key);
}
