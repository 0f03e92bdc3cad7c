#pragma once
// Pieces that every page of the administration console shares: the display text
// of account and organisation types, the activity entry as a row, the pager
// under a paged list, and the paged, searchable list page the queue, the
// accounts and the activity log are built on.

#include "api/api.h"
#include "api/json.h"
#include "dash/tone.h"
#include "ui/badge.h"
#include "ui/drop_down.h"
#include "ui/row_list.h"

#include <QComboBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class DashBody;
class QLabel;
class QPushButton;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class Session;

// "School", "Parent or guardian", "ORLAVI staff"...; any other word with its "_"
// turned into spaces.
QString typeLabel(const QString& word);
// A key whose words are joined by "_" as words separated by spaces.
QString spacedWords(const QString& key);
// The first character of a name in upper case (a whole code point), "?" when empty.

// GET `path` and its `data` as a map.
QCoro::Task<Record> fetchRecord(Api* api, QString path);

// One activity entry as a row: history icon, what happened, who did it to what,
// and when.
Row activityRow(const Record& entry);
QString activitySubtitle(const Record& entry);
// The entries as a list of rows (not clickable), in order.
RowList* activityList(const QList<Record>& entries, QWidget* parent = nullptr);

// "120 in all · page 2 of 7" and the previous and next buttons.
class Pager : public QWidget {
    Q_OBJECT
public:
    Pager(qint64 page, qint64 pages, qint64 total, std::function<void(qint64)> onPage,
          QWidget* parent = nullptr);

    QLabel* summary() const { return summary_; }
    QToolButton* previous() const { return previous_; }
    QToolButton* next() const { return next_; }

private:
    QLabel* summary_;
    QToolButton* previous_;
    QToolButton* next_;
};

// Rows that start with a round letter avatar: the model keeps each row's letter
// beside it, the delegate paints it in the list's colours.
namespace AvatarRole {
enum : int { initial = RowRole::key + 50 };
}

class AvatarRowModel : public RowModel {
    Q_OBJECT
public:
    using RowModel::RowModel;
    void setRows(QList<Row> rows, QStringList initials);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList initials_;
};

class AvatarRowDelegate : public RowDelegate {
    Q_OBJECT
public:
    AvatarRowDelegate(const Tone& colours, QObject* parent = nullptr);

    static constexpr int avatarSize = 40;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QStringList paintedTexts(const QModelIndex& index) const override;

private:
    Tone colours_;
};

// A drop-down of filter entries; like every drop-down it leaves the wheel to
// the page unless it has the focus (the theme's rule).
class FilterBox : public DropDown {
    Q_OBJECT
public:
    // Entries as (value, label); the value is the item's data.
    FilterBox(const QList<QPair<QString, QString>>& entries, QWidget* parent = nullptr);
    QString value() const;
};

// A search field of `width` with a search icon and `hint`.
QLineEdit* searchField(const QString& hint, int width, QWidget* parent = nullptr);

// A list the service pages, filters and searches. The page shows, in a DashBody
// whose pull-down refresh loads again: the header, the filters, an error panel
// while the last load failed, a spinner before the first answer, the rows, and
// the pager when there is more than one page.
//
// Loads are not serialised, but only the newest one's answer is shown: typing
// quickly or paging past a slow answer never lets an older list replace a newer.
class AdminListPage : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString emptyText; // "": an empty card
        QString emptyIcon;
        std::optional<Tone> avatar; // rows with a letter avatar in these colours
        bool clickable = false;
        bool clearErrorOnLoad = true;
    };

    ~AdminListPage() override;

    // The whole answer of the last successful load.
    const std::optional<Record>& result() const { return result_; }
    const std::optional<QString>& error() const { return error_; }
    qint64 page() const { return page_; }
    RowList* list() const { return list_; }
    QLineEdit* search() const { return search_; }
    DashBody* body() const { return body_; }

    // Loads the present page with the present filters.
    QCoro::Task<> load();

protected:
    AdminListPage(Session* session, Look look, QWidget* parent = nullptr);

    // Called once by the subclass's constructor: the header, then the filters
    // card (null for none), and the search field that starts a search (null for none).
    void _build(QWidget* header, QWidget* filters, QLineEdit* search);

    virtual QString _path() const = 0;
    virtual Api::Query _query() const = 0;
    virtual Row _row(const Record& item) const = 0;
    // After each answer, for what besides the rows depends on it (counts).
    virtual void _answered() {}
    // A row was activated.
    virtual void _open(const Record&) {}

    // Starts again from page 1 and loads.
    void _restart();
    QString _searchText() const;
    Session* session() const { return session_; }

    qint64 page_ = 1;

private:
    void _sync();
    void _activated(int row);

    Session* session_;
    Look look_;
    DashBody* body_ = nullptr;
    QWidget* errorHolder_ = nullptr;
    QString errorShown_;
    QWidget* spinner_ = nullptr;
    QWidget* listCard_ = nullptr;
    RowList* list_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* pagerHolder_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTimer debounce_;
    std::optional<Record> result_;
    QList<Record> rows_;
    std::optional<QString> error_;
    quint64 generation_ = 0;
};

// Rows stacked without gaps, with 8 pixels below the last: the body of an unpadded panel.
QWidget* panelRows(const QList<QWidget*>& rows);

// A filled card holding `child` with 18 pixels around it (filters).
QWidget* filterCard(const QList<QWidget*>& items, QWidget* parent = nullptr);

// A button in `colour`: filled (white text) or outlined (text and border in the
// colour), with a Material icon before the text when given.
QPushButton* colouredButton(const QString& text, const QString& icon, const QColor& colour, bool filled,
                            QWidget* parent = nullptr);

// The dialog that asks for a reason or a note before a decision.
struct ReasonAsk {
    QString title;
    QString body;
    QString label;    // the field's label
    int minLines = 2; // the field's height grows with the text between these
    int maxLines = 4;
    QString action; // the agreeing button's text
    QColor colour;  // and its colour
    int width = 440;
};
// The typed text, as typed, when the action button is pressed; nothing on
// "Cancel", Escape or a click outside. objectName "reason-dialog"; field
// "reason"; buttons "cancel" and "action".
QCoro::Task<std::optional<QString>> askReason(QWidget* context, ReasonAsk ask);
