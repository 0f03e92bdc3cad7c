#pragma once
// The one way a page says that something failed: an icon for the kind of
// failure, the message and, when a retry is given, a "Try again" button.
// Centred in its space.

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class ApiException;
class QLabel;
class QPushButton;

class ErrorPanel : public QWidget {
    Q_OBJECT
public:
    using Retry = std::function<QCoro::Task<>()>;

    // Without `onRetry` there is no button. While a retry runs its button is
    // disabled, so a second press does not start a second one.
    explicit ErrorPanel(const QString& message, Retry onRetry = {}, QWidget* parent = nullptr,
                        const QString& icon = offlineIcon());

    // The service could not be reached (the default): a cloud crossed out.
    static QString offlineIcon() { return QStringLiteral("cloud_off"); }
    // The icon for a failure: a lock for an answer that refuses the user
    // (signed out, or a role that does not allow it), the cloud for a service
    // out of reach, a warning sign for anything else that went wrong.
    static QString iconFor(const ApiException& failure);
    static QString somethingWrongIcon() { return QStringLiteral("error_outline"); }

    QString message() const;
    QString icon() const { return icon_; }
    void setMessage(const QString& message);
    QPushButton* retryButton() const { return retry_; } // objectName "retry"; null without onRetry

private:
    QCoro::Task<> _retry();

    QLabel* message_;
    QPushButton* retry_ = nullptr;
    Retry onRetry_;
    QString icon_;
};
