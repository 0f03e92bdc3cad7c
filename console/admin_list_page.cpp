/*
 * Runs the frame around a console list: header, filters, error panel, spinner, card of rows and
 * pager. _build creates the parts once, and _sync then sets what each shows from the current error
 * and result, so a change of state goes through it instead of touching the widgets one by one.
 * Typing in the search waits on a timer and then reloads from page 1, while the pager sets page_
 * and reloads directly. A derived page has to call _build before it loads, because _sync uses the
 * widgets made there.
 */
#include "console/admin_list_page.h"

#include "console/admin_common.h"
#include "dash/card.h"
#include "dash/dash_body.h"
#include "dash/panel.h"
#include "ui/announce.h"
#include "ui/error_panel.h"
#include "ui/spinner.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Empties a holder. Its widget may be the one whose click brought us here, so it
// goes later.
void _clear(QWidget* holder) {
    // takeAt() hands the layout item over, so it is deleted here. The widget is hidden at once
    // because deleteLater() only takes effect back in the event loop, and until then it would show
    // beside its replacement.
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
    // Each keystroke starts the 400 ms again, so a word typed with shorter pauses causes one load
    // and not one per letter.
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
    // The rows are painted, so their e-mail addresses are copied from a menu.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { _copyMenu(at); });
    cardLayout->addWidget(list_);
    if (!look_.emptyIcon.isEmpty()) {
        empty_ = new EmptyNote(look_.emptyText, look_.emptyIcon, card);
    } else {
        // The card keeps a line's height, so an empty answer is seen to be one.
        empty_ = new QWidget(card);
        auto* line = new QVBoxLayout(empty_);
        line->setContentsMargins(RowMetrics::paddingX, 18, RowMetrics::paddingX, 18);
        emptyText_ = textLabel(look_.emptyText, Brand::body(14), Brand::muted, true, empty_);
        emptyText_->setObjectName(u"empty-text"_s);
        line->addWidget(emptyText_);
    }
    empty_->setObjectName(u"empty-note"_s);
    empty_->hide();
    cardLayout->addWidget(empty_);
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

void AdminListPage::_copyMenu(const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    // Empty space below the rows, or a row that offers nothing to copy, opens no menu.
    const QList<QPair<QString, QString>> choices =
        index.isValid() ? _copyChoices(index.row()) : QList<QPair<QString, QString>>();
    if (choices.isEmpty())
        return;
    auto* menu = new QMenu(list_);
    menu->setObjectName(u"copy-menu"_s);
    // A new menu is made for each request, so each deletes itself on closing; otherwise they would
    // pile up under the list.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& [label, text] : choices)
        menu->addAction(label, menu, [text] { QGuiApplication::clipboard()->setText(text); });
    menu->popup(list_->mapToGlobal(at));
}

QString AdminListPage::_searchText() const {
    return search_ ? search_->text().trimmed() : QString();
}

void AdminListPage::_restart() {
    // A restart may come while a search is still waiting. The load started here already reads the
    // field's present text, so letting the timer run on would only load the same again. Page 1 is
    // needed because a narrower result may not have the old page.
    debounce_.stop();
    page_ = 1;
    load();
}

quint64 AdminListPage::_loadStarted() {
    // Each load gets a number one above the last, so an answer whose number no longer equals
    // generation_ can be recognised as overtaken by a later load.
    const quint64 mine = ++generation_;
    if (look_.clearErrorOnLoad && error_) {
        error_.reset();
        _sync();
    }
    return mine;
}

void AdminListPage::_showError(bool shown) {
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false while
    // the whole page is not on screen, and the comparison would go wrong there.
    if (shown == !errorHolder_->isHidden())
        return;
    QScrollBar* scroll = body_->verticalScrollBar();
    // Position and height are read before the panel is hidden, since the layout changes
    // afterwards.
    const int at = scroll->value();
    const int top = errorHolder_->y();
    const int panel = errorHolder_->height() + DashBody::spacing;
    errorHolder_->setVisible(shown);
    if (shown) {
        // A failure is seen where it is said, above the list, also after paging
        // from the bottom of a long one: once laid out, the panel is scrolled to.
        QTimer::singleShot(0, errorHolder_, [this] {
            if (errorHolder_->isVisible())
                body_->ensureWidgetVisible(errorHolder_, 0, DashBody::spacing);
        });
        return;
    }
    // Without the panel the rows below it move up by its height: the view moves
    // with them, so they stay where they were on screen, and the focus leaving
    // the panel scrolls nothing.
    const int keep = at <= top ? at : std::max(0, at - panel);
    scroll->setValue(keep);
    // Set a second time once the pending layout and focus changes have run, as they can move the
    // view again.
    QTimer::singleShot(0, scroll, [scroll, keep] { scroll->setValue(keep); });
}

void AdminListPage::_sync() {
    if (error_) {
        // The same message keeps its panel, so a repeated _sync does not rebuild it. The count
        // check covers the first error, when the holder is still empty.
        if (errorShown_ != *error_ || errorHolder_->layout()->count() == 0) {
            _clear(errorHolder_);
            auto* panel = new ErrorPanel(
                *error_, [this] { return load(); }, errorHolder_, errorIcon_);
            panel->setObjectName(u"error-panel"_s);
            Announce::mark(panel, Announce::Kind::alert); // said as it appears
            errorHolder_->layout()->addWidget(panel);
            errorShown_ = *error_;
        }
    }
    _showError(error_.has_value());
    const bool answered = _hasResult();
    // The spinner shows only while there is neither a result nor an error. A held result stays on
    // screen during later loads and under an error panel.
    spinner_->setVisible(!answered && !error_);
    listCard_->setVisible(answered);

    if (!answered) {
        pagerHolder_->hide();
        return;
    }
    auto* avatars = qobject_cast<AvatarRowModel*>(list_->model());
    QList<Row> rows;
    QStringList initials;
    // Letters are collected only when the list was built with an avatar look; otherwise the null
    // pointer tells _fillRows to leave them out.
    _fillRows(rows, avatars ? &initials : nullptr);
    const bool empty = rows.isEmpty();
    if (avatars)
        avatars->setRows(std::move(rows), std::move(initials));
    else
        list_->rowModel()->setRows(std::move(rows));
    list_->setVisible(!empty);
    // emptyText_ is null when the look has an icon, and that note keeps its text. The search
    // wording is used only when something is typed and the look provides one.
    if (emptyText_)
        emptyText_->setText(!_searchText().isEmpty() && !look_.searchEmptyText.isEmpty()
                                ? look_.searchEmptyText
                                : look_.emptyText);
    empty_->setVisible(empty);

    // A pager's numbers are fixed when it is built, so each answer gets a new one, and a single
    // page gets none.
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

void AdminListPage::_tellAnswer() {
    if (!isVisible() || !_hasResult())
        return;
    // What the page shows now, in short: the empty card's words, else the count
    // of the pager's line.
    QString words;
    if (!empty_->isHidden()) {
        words = emptyText_ ? emptyText_->text() : look_.emptyText;
    } else {
        const ListPaging paging = _paging();
        const qint64 shown = list_->model()->rowCount();
        // The larger number wins, so a result whose paging gives a total of 0 but has 8 rows is
        // still told as "8 in all". With 120 entries on page 2 of 7 the words are "120 in all,
        // page 2 of 7".
        words = QString::number(std::max(paging.total, shown)) + u" in all"_s;
        if (paging.pages > 1)
            words += u", page "_s + QString::number(std::max<qint64>(1, paging.page)) + u" of "_s +
                     QString::number(paging.pages);
    }
    Announce::say(this, words);
}
