#include "ui/loader.h"
#include "ui/log.h"

#include "api/api_exception.h"
#include "ui/announce.h"
#include "ui/error_panel.h"
#include "ui/spinner.h"

#include <QVBoxLayout>

namespace {

QCoro::Task<> _completed() {
    co_return;
}

QCoro::Task<std::any> _failedWith(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return std::any();
}

// The spinner, centred, with 32 px of space around it.
QWidget* _spinnerPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loading"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->addWidget(new Spinner(36, 4, page), 0, Qt::AlignCenter);
    return page;
}

} // namespace

void Loader::_init() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

Loader::~Loader() = default;

void Loader::_start() {
    reload();
}

QCoro::Task<> Loader::reload() {
    const quint64 generation = ++generation_;
    QCoro::Task<std::any> fetching = [this] {
        try {
            return fetch_();
        } catch (...) {
            return _failedWith(std::current_exception());
        }
    }();
    return _run(generation, std::move(fetching));
}

Loader::Reload Loader::reloader() {
    return
        [self = QPointer<Loader>(this)]() -> QCoro::Task<> { return self ? self->reload() : _completed(); };
}

QCoro::Task<> Loader::_run(quint64 generation, QCoro::Task<std::any> fetching) {
    QPointer<Loader> self = this;
    // The spinner replaces whatever was shown, the page and its refresh indicator
    // included.
    state_ = State::loading;
    error_.clear();
    value_.reset();
    _show(_spinnerPage());
    emit stateChanged(state_);

    std::any value;
    std::optional<QString> failure;
    QString icon = ErrorPanel::somethingWrongIcon();
    try {
        value = co_await std::move(fetching);
    } catch (const ApiException& e) {
        qCDebug(lcUi) << "load failed:" << e.status() << e.code() << e.message();
        failure = e.message();
        icon = ErrorPanel::iconFor(e);
    } catch (const std::exception& e) {
        qCDebug(lcUi) << "load failed:" << e.what();
        failure = QStringLiteral("Something went wrong. Try again.");
    } catch (...) {
        qCDebug(lcUi) << "load failed with an unknown exception";
        failure = QStringLiteral("Something went wrong. Try again.");
    }

    // A Loader that is gone, or that has started a newer fetch since, ignores this
    // outcome.
    if (!self || generation != generation_)
        co_return;
    if (failure) {
        _showError(*failure, icon);
    } else {
        value_ = std::move(value);
        _showValue();
    }
}

void Loader::_showValue() {
    state_ = State::ready;
    error_.clear();
    QWidget* built = nullptr;
    try {
        built = build_ ? build_(value_, reloader()) : nullptr;
    } catch (const std::exception& e) {
        // A page that cannot be built from the answer (a list where a map was
        // expected) is a failed load, not a crash.
        qCDebug(lcUi) << "page could not be built from the answer:" << e.what();
        _showError(QStringLiteral("Something went wrong. Try again."), ErrorPanel::somethingWrongIcon());
        return;
    } catch (...) {
        qCDebug(lcUi) << "page could not be built from the answer";
        _showError(QStringLiteral("Something went wrong. Try again."), ErrorPanel::somethingWrongIcon());
        return;
    }
    _show(built ? built : new QWidget);
    // The spinner gave way: said for whoever cannot see it go.
    if (isVisible())
        Announce::say(this, QStringLiteral("Loaded"));
    emit stateChanged(state_);
}

void Loader::_showError(const QString& message, const QString& icon) {
    state_ = State::failed;
    error_ = message;
    value_.reset();
    auto* panel = new ErrorPanel(message, reloader(), nullptr, icon);
    // Said as it appears in place of the spinner.
    Announce::mark(panel, Announce::Kind::alert);
    _show(panel);
    emit stateChanged(state_);
}

void Loader::_show(QWidget* widget) {
    if (content_) {
        // The old content may be the very widget whose signal got us here (the
        // retry button, the refresh gesture): hide it now, delete it later.
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = widget;
    widget->setParent(this);
    layout()->addWidget(widget);
    widget->show();
}
