#include "ui/error_panel.h"
#include "ui/log.h"

#include "api/api_exception.h"
#include "ui/pill.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QString ErrorPanel::iconFor(const ApiException& failure) {
    if (failure.status() == 401 || failure.status() == 403)
        return QStringLiteral("lock");
    if (failure.code() == QLatin1String("offline") || failure.status() == 0)
        return offlineIcon();
    return somethingWrongIcon();
}

ErrorPanel::ErrorPanel(const QString& message, Retry onRetry, QWidget* parent, const QString& icon)
    : QWidget(parent)
    , onRetry_(std::move(onRetry))
    , icon_(icon) {
    setObjectName(QStringLiteral("error-panel"));

    // Centred both ways: a column at most 520 wide between stretches, so that a
    // long message wraps inside it and keeps its full height.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    auto* column = new QWidget(this);
    column->setMaximumWidth(520);
    outer->addStretch(1);
    outer->addWidget(column, 1000);
    outer->addStretch(1);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);

    auto* glyph = Brand::iconLabel(icon_, Brand::muted, 40, column);
    glyph->setObjectName(QStringLiteral("error-icon"));
    layout->addWidget(glyph, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    message_ = new QLabel(message, column);
    message_->setObjectName(QStringLiteral("error-message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setFont(Brand::body(15));
    layout->addWidget(message_);

    if (onRetry_) {
        layout->addSpacing(16);
        retry_ = new QPushButton(QStringLiteral("Try again"), column);
        retry_->setObjectName(QStringLiteral("retry"));
        retry_->setCursor(Qt::PointingHandCursor);
        // A fixed height, so the fully rounded ends (half the height) are kept:
        // Qt draws square corners for a radius larger than half the height.
        retry_->setFixedHeight(40);
        const Tone tonal = Tone::info;
        retry_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                             "border-radius: 20px; padding: 0 24px; font-weight: 600; }"
                                             "QPushButton:hover { background: %3; }"
                                             "QPushButton:disabled { color: %4; }")
                                  .arg(Brand::css(tonal.bg), Brand::css(tonal.fg),
                                       Brand::css(Brand::blueSoftHover), Brand::css(Brand::muted)));
        connect(retry_, &QPushButton::clicked, this, [this] { _retry(); });
        layout->addWidget(retry_, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}

QString ErrorPanel::message() const {
    return message_->text();
}

void ErrorPanel::setMessage(const QString& message) {
    message_->setText(message);
}

QCoro::Task<> ErrorPanel::_retry() {
    QPointer<ErrorPanel> self = this;
    retry_->setEnabled(false);
    // The retry may replace this panel (a Loader does); keep the operation alive
    // on its own.
    const Retry retry = onRetry_;
    try {
        co_await retry();
    } catch (const std::exception& e) {
        // What a retry shows when it fails is the retry's own business.
        qCDebug(lcUi) << "retry failed:" << e.what();
    } catch (...) {
    }
    if (!self)
        co_return;
    retry_->setEnabled(true);
}
