#pragma once
// A list the service pages, filters and searches: the page the review queue, the
// accounts and the activity log are built on.

#include "api/api_exception.h"
#include "console/admin_common.h"
#include "dash/tone.h"
#include "records/console.h"
#include "ui/badge.h"
#include "ui/error_panel.h"
#include "ui/row_list.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class DashBody;
class QLineEdit;
class Session;

// The page shows, in a DashBody whose pull-down refresh loads again: the header,
// the filters, an error panel while the last load failed, a spinner before the
// first answer, the rows, and the pager when there is more than one page.
//
// Loads are not serialised, but only the newest one's answer is shown: typing
// quickly or paging past a slow answer never lets an older list replace a newer.
class AdminListPage : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString emptyText;          // what an empty list's card says
        QString emptyIcon;          // "": the text alone, short and muted
        QString searchEmptyText;    // said instead while a search finds nothing ("": emptyText)
        std::optional<Tone> avatar; // rows with a letter avatar in these colours
        bool clickable = false;
        bool clearErrorOnLoad = true;
        QString listName; // what a screen reader calls the list (the page's name)
    };

    ~AdminListPage() override;

    const std::optional<QString>& error() const { return error_; }
    qint64 page() const { return page_; }
    RowList* list() const { return list_; }
    QLineEdit* search() const { return search_; }
    DashBody* body() const { return body_; }

    // Loads the present page with the present filters.
    virtual QCoro::Task<> load() = 0;

protected:
    AdminListPage(Session* session, Look look, QWidget* parent = nullptr);

    // Called once by the subclass's constructor: the header, then the filters
    // card (null for none), and the search field that starts a search (null for none).
    void _build(QWidget* header, QWidget* filters, QLineEdit* search);

    // After each answer, for what besides the rows depends on it (counts).
    virtual void _answered() {}

    // Starts again from page 1 and loads.
    void _restart();
    QString _searchText() const;
    Session* session() const { return session_; }

    // A load begins: its number, which is the newest until another begins.
    quint64 _loadStarted();
    bool _isNewest(quint64 load) const { return load == generation_; }
    void _sync();
    // Shows or hides the error panel; hiding it leaves the list where it is on
    // screen (the panel's button may hold the focus, whose leaving would scroll).
    void _showError(bool shown);
    // An answer has arrived and is shown: said for whoever cannot see the list change.
    void _tellAnswer();

    qint64 page_ = 1;
    std::optional<QString> error_;
    QString errorIcon_ = ErrorPanel::offlineIcon(); // the kind of the last failure

private:
    // The rows of the last answer, with their avatar letters when the list shows avatars.
    virtual bool _hasResult() const = 0;
    virtual void _fillRows(QList<Row>& rows, QStringList* initials) const = 0;
    virtual ListPaging _paging() const = 0;
    virtual void _activated(int row) = 0;
    // What a right click on `row` offers to copy: (menu text, text) pairs.
    virtual QList<QPair<QString, QString>> _copyChoices(int row) const = 0;
    void _copyMenu(const QPoint& at);

    Session* session_;
    Look look_;
    DashBody* body_ = nullptr;
    QWidget* errorHolder_ = nullptr;
    QString errorShown_;
    QWidget* spinner_ = nullptr;
    QWidget* listCard_ = nullptr;
    RowList* list_ = nullptr;
    QWidget* empty_ = nullptr;
    class QLabel* emptyText_ = nullptr;
    QWidget* pagerHolder_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTimer debounce_;
    quint64 generation_ = 0;
};

// A list page whose answers are `Answer`s: values holding the list's `items` and
// its `paging`.
template <typename Answer> class AdminListOf : public AdminListPage {
public:
    using Item = typename decltype(Answer::items)::value_type;

    // The whole answer of the last successful load.
    const std::optional<Answer>& result() const { return result_; }

    QCoro::Task<> load() override;

protected:
    using AdminListPage::AdminListPage;

    // The request for the present page and filters.
    virtual QCoro::Task<Answer> _fetch() const = 0;
    virtual Row _row(const Item& item) const = 0;
    // A row was activated.
    virtual void _open(const Item&) {}
    // The texts of a row that its right-click menu copies ("Copy email address").
    virtual QList<QPair<QString, QString>> _copyable(const Item&) const { return {}; }

private:
    bool _hasResult() const override { return result_.has_value(); }
    void _fillRows(QList<Row>& rows, QStringList* initials) const override {
        rows.reserve(result_->items.size());
        for (const Item& item : result_->items) {
            rows.append(_row(item));
            if (initials) {
                if constexpr (requires(const Item& named) { named.name; })
                    initials->append(initialOf(item.name).toUpper());
            }
        }
    }
    ListPaging _paging() const override { return result_->paging; }
    void _activated(int row) override {
        if (result_ && row >= 0 && row < result_->items.size())
            _open(result_->items.at(row));
    }
    QList<QPair<QString, QString>> _copyChoices(int row) const override {
        if (result_ && row >= 0 && row < result_->items.size())
            return _copyable(result_->items.at(row));
        return {};
    }

    std::optional<Answer> result_;
};

template <typename Answer> QCoro::Task<> AdminListOf<Answer>::load() {
    const quint64 mine = _loadStarted();
    QPointer<AdminListPage> self = this;
    QCoro::Task<Answer> fetching = _fetch();
    bool answered = false;
    try {
        Answer answer = co_await std::move(fetching);
        if (!self || !_isNewest(mine))
            co_return;
        // The page asked for is past the end (its last rows went elsewhere, a
        // suspension on the last page of "Active"): the last page is shown.
        const ListPaging paging = answer.paging;
        if (answer.items.isEmpty() && paging.pages >= 1 && page_ > paging.pages) {
            page_ = paging.pages;
            co_await load();
            co_return;
        }
        result_ = std::move(answer);
        error_.reset();
        answered = true;
    } catch (const ApiException& failure) {
        if (!self || !_isNewest(mine))
            co_return;
        error_ = failure.message();
        errorIcon_ = ErrorPanel::iconFor(failure);
    } catch (const std::exception&) {
        // An answer of the wrong shape (an object where the list should be) is a
        // failed load with a retry, never a spinner for ever.
        if (!self || !_isNewest(mine))
            co_return;
        error_ = QStringLiteral("Something went wrong. Try again.");
        errorIcon_ = ErrorPanel::somethingWrongIcon();
    }
    _answered();
    _sync();
    if (answered)
        _tellAnswer();
}
