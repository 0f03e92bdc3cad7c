#pragma once
// The one way a page says that something failed: a cloud-off icon, the message
// and, when a retry is given, a "Try again" button. Centred in its space.

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class ErrorPanel : public QWidget {
    Q_OBJECT
public:
    using Retry = std::function<QCoro::Task<>()>;

    // Without `onRetry` there is no button. While a retry runs its button is
    // disabled, so a second press does not start a second one.
    explicit ErrorPanel(const QString& message, Retry onRetry = {}, QWidget* parent = nullptr);

    QString message() const;
    void setMessage(const QString& message);
    QPushButton* retryButton() const { return retry_; } // objectName "retry"; null without onRetry

private:
    QCoro::Task<> _retry();

    QLabel* message_;
    QPushButton* retry_ = nullptr;
    Retry onRetry_;
};
