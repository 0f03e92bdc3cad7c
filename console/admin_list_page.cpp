#include "console/admin_list_page.h"

#include "console/admin_common.h"
#include "dash/card.h"
#include "dash/dash_body.h"
#include "dash/panel.h"
#include "ui/error_panel.h"
#include "ui/spinner.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Empties a holder. Its widget may be the one whose click brought us here, so it
// goes later.
void _clear(QWidget* holder) {
    while (QLayoutItem* item = holder->layout()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}
} // namespace

AdminListPage::AdminListPage(Session* session, Look look, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , look_(std::move(look)) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(400);
    connect(&debounce_, &QTimer::timeout, this, [this] { _restart(); });
}

AdminListPage::~AdminListPage() = default;

void AdminListPage::_build(QWidget* header, QWidget* filters, QLineEdit* search) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    QList<QWidget*> children{header};
    if (filters)
        children << filters;

    errorHolder_ = new QWidget;
    errorHolder_->setObjectName(u"error-holder"_s);
    auto* errorLayout = new QVBoxLayout(errorHolder_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorHolder_->hide();

    spinner_ = new QWidget;
    auto* spinnerLayout = new QHBoxLayout(spinner_);
    spinnerLayout->setContentsMargins(0, 40, 0, 40);
    spinnerLayout->addWidget(new Spinner, 0, Qt::AlignCenter);

    auto* card = new DashKit::Card;
    card->setObjectName(u"rows"_s);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    if (look_.avatar) {
        list_ = new RowList(new AvatarRowModel(this), card);
        list_->setItemDelegate(new AvatarRowDelegate(*look_.avatar, list_));
    } else {
        list_ = new RowList(nullptr, card);
    }
    list_->setObjectName(u"rows-list"_s);
    list_->setAccessibleName(look_.listName);
    list_->setClickable(look_.clickable);
    connect(list_, &RowList::rowActivated, this, [this](int row) { _activated(row); });
    cardLayout->addWidget(list_);
    if (!look_.emptyText.isEmpty()) {
        empty_ = new EmptyNote(look_.emptyText, look_.emptyIcon, card);
        empty_->setObjectName(u"empty-note"_s);
        empty_->hide();
        cardLayout->addWidget(empty_);
    }
    listCard_ = card;
    listCard_->hide();

    pagerHolder_ = new QWidget;
    auto* pagerLayout = new QVBoxLayout(pagerHolder_);
    pagerLayout->setContentsMargins(0, 0, 0, 0);
    pagerHolder_->hide();

    children << errorHolder_ << spinner_ << listCard_ << pagerHolder_;
    body_ = new DashBody(children, [this] { return load(); });
    layout->addWidget(body_);

    search_ = search;
    if (search_)
        connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(); });
    _sync();
}

QString AdminListPage::_searchText() const {
    return search_ ? search_->text().trimmed() : QString();
}

void AdminListPage::_restart() {
    debounce_.stop();
    page_ = 1;
    load();
}

quint64 AdminListPage::_loadStarted() {
    const quint64 mine = ++generation_;
    if (look_.clearErrorOnLoad && error_) {
        error_.reset();
        _sync();
    }
    return mine;
}

void AdminListPage::_sync() {
    if (error_) {
        if (errorShown_ != *error_ || errorHolder_->layout()->count() == 0) {
            _clear(errorHolder_);
            auto* panel = new ErrorPanel(
                *error_, [this] { return load(); }, errorHolder_, errorIcon_);
            panel->setObjectName(u"error-panel"_s);
            errorHolder_->layout()->addWidget(panel);
            errorShown_ = *error_;
        }
        errorHolder_->show();
    } else {
        errorHolder_->hide();
    }
    const bool answered = _hasResult();
    spinner_->setVisible(!answered && !error_);
    listCard_->setVisible(answered);

    if (!answered) {
        pagerHolder_->hide();
        return;
    }
    auto* avatars = qobject_cast<AvatarRowModel*>(list_->model());
    QList<Row> rows;
    QStringList initials;
    _fillRows(rows, avatars ? &initials : nullptr);
    const bool empty = rows.isEmpty();
    if (avatars)
        avatars->setRows(std::move(rows), std::move(initials));
    else
        list_->rowModel()->setRows(std::move(rows));
    list_->setVisible(!empty || !empty_);
    if (empty_)
        empty_->setVisible(empty);

    _clear(pagerHolder_);
    const ListPaging paging = _paging();
    if (paging.pages > 1) {
        auto* pager = new Pager(
            paging.page, paging.pages, paging.total,
            [this](qint64 page) {
                page_ = page;
                load();
            },
            pagerHolder_);
        pagerHolder_->layout()->addWidget(pager);
        pagerHolder_->show();
    } else {
        pagerHolder_->hide();
    }
}
