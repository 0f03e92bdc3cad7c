#include "ui/error_panel.h"

#include "app/brand.h"
#include "ui/pill.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ErrorPanel::ErrorPanel(const QString& message, Retry onRetry, QWidget* parent)
    : QWidget(parent), onRetry_(std::move(onRetry)) {
    setObjectName(QStringLiteral("error-panel"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->setSpacing(0);
    outer->addStretch(1);

    auto* icon = Brand::iconLabel(QStringLiteral("cloud_off"), Brand::muted, 40, this);
    outer->addWidget(icon, 0, Qt::AlignHCenter);
    outer->addSpacing(12);

    message_ = new QLabel(message, this);
    message_->setObjectName(QStringLiteral("error-message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setMaximumWidth(520);
    message_->setFont(Brand::body(15));
    outer->addWidget(message_, 0, Qt::AlignHCenter);

    if (onRetry_) {
        outer->addSpacing(16);
        retry_ = new QPushButton(QStringLiteral("Try again"), this);
        retry_->setObjectName(QStringLiteral("retry"));
        retry_->setCursor(Qt::PointingHandCursor);
        const ToneColors tonal = toneColors(PillTone::info);
        retry_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                             "border-radius: 20px; padding: 10px 24px; font-weight: 600; }"
                                             "QPushButton:hover { background: #DCE4F8; }"
                                             "QPushButton:disabled { color: %3; }")
                                  .arg(Brand::css(tonal.background), Brand::css(tonal.text),
                                       Brand::css(Brand::muted)));
        connect(retry_, &QPushButton::clicked, this, [this] { _retry(); });
        outer->addWidget(retry_, 0, Qt::AlignHCenter);
    }
    outer->addStretch(1);
}

QString ErrorPanel::message() const { return message_->text(); }

QCoro::Task<> ErrorPanel::_retry() {
    QPointer<ErrorPanel> self = this;
    retry_->setEnabled(false);
    // The retry may replace this panel (a Loader does); keep the operation alive
    // on its own.
    const Retry retry = onRetry_;
    try {
        co_await retry();
    } catch (...) {
        // What a retry shows when it fails is the retry's own business.
    }
    if (!self)
        co_return;
    retry_->setEnabled(true);
}
