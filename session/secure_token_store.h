#pragma once
// Tokens kept between runs in the computer's credential store (Platform's
// CredentialStore). When that store fails, or does not answer within the wait
// (a keyring prompt nobody answers), a written value is kept in memory for this
// run only; nothing is ever written to a file. A value left by older versions
// in "<app support>/<key>.dat" is still read, and deleted when the key is
// written or removed.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class SecureTokenStore {
public:
    static constexpr std::chrono::milliseconds defaultWait = std::chrono::seconds(10);

    // `wait` bounds each call to the credential store. While a call that ran
    // past it is still pending, later calls do not wait on the store at all.
    explicit SecureTokenStore(std::chrono::milliseconds wait = defaultWait);

    // The stored text, or nullopt when there is none (or nothing can be read).
    QCoro::Task<std::optional<QString>> read(QString key);
    // Stores `value`, or removes the key when it is nullopt. Never throws.
    QCoro::Task<> write(QString key, std::optional<QString> value);

    std::chrono::milliseconds wait() const { return wait_; }

private:
    std::chrono::milliseconds wait_;
    // Values the credential store refused, kept for this run only.
    std::shared_ptr<QHash<QString, QString>> memory_ = std::make_shared<QHash<QString, QString>>();
    // Calls to the store that ran past the wait and have not ended yet.
    std::shared_ptr<int> stalled_ = std::make_shared<int>(0);
};
