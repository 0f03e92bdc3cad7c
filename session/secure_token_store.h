#pragma once
// Tokens kept between runs in the computer's credential store (Platform's
// CredentialStore). When that store fails, a written value is kept in memory
// for this run only; nothing is ever written to a file. A value left by older
// versions in "<app support>/<key>.dat" is still read, and deleted when the key
// is written or removed.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class SecureTokenStore {
public:
    // The stored text, or nullopt when there is none (or nothing can be read).
    QCoro::Task<std::optional<QString>> read(QString key);
    // Stores `value`, or removes the key when it is nullopt. Never throws.
    QCoro::Task<> write(QString key, std::optional<QString> value);

private:
    // Values the credential store refused, kept for this run only.
    std::shared_ptr<QHash<QString, QString>> memory_ = std::make_shared<QHash<QString, QString>>();
};
