#pragma once
// Pieces that every page of the administration console shares: the display text
// of account and organisation types, the activity entry as a row, the pager
// under a paged list, the avatar rows, the filters and the reason dialog.

#include "dash/tone.h"
#include "ui/badge.h"
#include "ui/dialogs.h"
#include "ui/drop_down.h"
#include "ui/row_list.h"

#include <QComboBox>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct AuditEntry;
class QLabel;
class QPushButton;
class QLineEdit;
class QToolButton;

// "School", "Parent or guardian", "ORLAVI staff"...; any other word with its "_"
// turned into spaces.
QString typeLabel(const QString& word);
// A key whose words are joined by "_" as words separated by spaces.
QString spacedWords(const QString& key);
// The parts that are not empty, joined by `separator`: an empty part takes its
// separator with it ("Ada · x@y.z", not " · x@y.z").
QString joinPresent(const QStringList& parts, const QString& separator);
// When an account last signed in, in `prefix`: "Signed in 3 days ago", or
// `never` when it never did (no time, or an empty one).
QString lastSignIn(const std::optional<QString>& at, const QString& prefix, const QString& never);
// The review queue a kind names: "institutions" for that word, "professionals" for any other.
QString reviewKind(const QString& kind);

// One activity entry as a row: history icon, what happened, who did it to what,
// and when.
Row activityRow(const AuditEntry& entry);
QString activitySubtitle(const AuditEntry& entry);
// The height of an activity entry's row: one compact row.
inline constexpr int activityRowHeight = 56;
// The painter of activity rows, for a list of them.
RowDelegate* activityDelegate(QObject* parent);
// The entries as a list of rows (not clickable), in order.
RowList* activityList(const QList<AuditEntry>& entries, QWidget* parent = nullptr);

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

protected:
    QRect rowRect(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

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

// A filled card holding `child` with 18 pixels around it (filters).
QWidget* filterCard(const QList<QWidget*>& items, QWidget* parent = nullptr);

// A button in `accent`: filled (white text) or outlined (text and border in the
// colour), with a Material icon before the text when given.
QPushButton* colouredButton(const QString& text, const QString& icon, Brand::Accent accent, bool filled,
                            QWidget* parent = nullptr);

// The dialog that asks for a reason or a note before a decision.
struct ReasonAsk {
    QString title;
    QString body;
    QString label;    // the field's label
    int minLines = 2; // the field's height grows with the text between these
    int maxLines = 4;
    QString action;       // the agreeing button's text
    Brand::Accent accent; // and its colour
    int width = 440;
    // When set, the action button runs this with the text and the dialog waits
    // for it, the button reading `busyAction`; a refusal keeps the text and
    // shows the service's message under the field.
    DialogSubmit submit = {};
    QString busyAction = {};
};
// The typed text, as typed, when the action button is pressed (and, with
// `submit`, the work went through); nothing on "Cancel", Escape or a click
// outside. objectName "reason-dialog"; field "reason", the line under it
// "reason-error"; buttons "cancel" and "action".
QCoro::Task<std::optional<QString>> askReason(QWidget* context, ReasonAsk ask);
