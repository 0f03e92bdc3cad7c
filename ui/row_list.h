#pragma once
// Rows of a Section: an optional leading icon, a title, muted subtitle lines and
// something at the right (a pill, a muted text, an icon).
//
// Long lists (hundreds or thousands of rows: alerts, console lists, activity)
// show them through a model and the painting RowDelegate in a RowList, which a
// Section holds like any other content; a page either fills a RowModel with Row
// values or gives its own model answering the RowRole roles. Short lists of
// interactive rows use RowWidget (the same look, one widget per row, with room
// for a trailing widget such as a button) or any widgets of their own.

#include "ui/painted_text.h"
#include "ui/pill.h"
#include "ui/theme.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class PointerWatch;

struct Row {
    QString icon;     // Material icon name; empty: no leading icon
    QColor iconColor; // invalid: the muted grey
    QString title;
    bool strongTitle = true; // semi-bold; false: normal weight (a read alert)
    QStringList subtitles;   // one muted line each; empty ones are dropped
    QString trailingText;    // muted text at the right
    QString pillLabel;       // a pill at the right when not empty
    Tone pillTone = Tone::neutral;
    QString trailingIcon; // a small grey icon at the far right ("open_in_new", "chevron_right")
    QVariant key;         // what the page needs to act on the row (an id)
    Brand::IconStyle iconStyle = Brand::IconStyle::filled; // the leading icon filled or outlined
    // A figure at the right, just before the pill (a mark, a total), in a font
    // and colour of its own, `figureGap` pixels from the pill.
    QString figure;
    QFont figureFont;
    QColor figureColor;
    int figureGap = 12;
};

// The roles RowDelegate reads; a page's own model answers these.
namespace RowRole {
enum : int {
    title = Qt::DisplayRole,
    icon = Qt::UserRole + 100, // QString
    iconColor,                 // QColor
    strongTitle,               // bool (absent: true)
    subtitles,                 // QStringList
    trailingText,              // QString
    pillLabel,                 // QString
    pillTone,                  // Tone
    trailingIcon,              // QString
    key,                       // QVariant
    iconStyle,                 // int, a Brand::IconStyle (absent: filled)
    figure,                    // QString
    figureFont,                // QFont
    figureColor,               // QColor
    figureGap,                 // int
};
}

// Reads a row back from any model answering the roles (a RowModel's straight
// from its rows).
Row rowAt(const QModelIndex& index);

class RowModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RowModel(QObject* parent = nullptr);

    void setRows(QList<Row> rows);
    void append(const QList<Row>& rows);
    void replace(int index, Row row);
    const Row& row(int index) const { return rows_.at(index); }
    const QList<Row>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Row> rows_;
};

// Geometry shared by the delegate and RowWidget.
namespace RowMetrics {
constexpr int paddingX = 16;
constexpr int iconSize = 24;
constexpr int iconGap = 16;
constexpr int trailingGap = 12;
constexpr int oneLine = 56;    // title only
constexpr int twoLines = 72;   // title and one subtitle
constexpr int threeLines = 88; // title and two subtitles
constexpr int extraLine = 20;  // each further subtitle
constexpr int lineGap = 2;     // between the title and each subtitle
int heightFor(int subtitleCount);
} // namespace RowMetrics

// The space in and around a row of widgets (RowWidget::Parts). The default is a
// Section's row, spaced as the painted rows are.
struct RowSpacing {
    int inset = RowMetrics::paddingX;  // at the left and the right
    int vertical = 10;                 // above and below
    int gap = RowMetrics::iconGap;     // between the leading part, the texts and the trailing part
    int lineGap = RowMetrics::lineGap; // between the title and the subtitle
    bool lineHeights = true;           // at least as tall as a painted row with as many lines
    // Where the row is taller than its lines: false centres them together; true
    // shares the free height above, between and below them (the dashboards' rows).
    bool spreadLines = false;

    // The rows of an unpadded dashboard panel, lined up with the panel's title.
    static const RowSpacing panel;
    // The same with less space above and below (a long list of short entries).
    static const RowSpacing compactPanel;
};
inline const RowSpacing RowSpacing::panel{
    .inset = 22, .vertical = 10, .gap = 14, .lineGap = 3, .lineHeights = false, .spreadLines = true};
inline const RowSpacing RowSpacing::compactPanel{
    .inset = 22, .vertical = 8, .gap = 14, .lineGap = 3, .lineHeights = false, .spreadLines = true};

// Paints one row into `rect` (dividers and hover not included).
void paintRow(QPainter* painter, const QRect& rect, const Row& row);
// The texts a row shows, in reading order.
QStringList rowTexts(const Row& row);
// The same as painted into `rect`: cut with an ellipsis where they do not fit.
QStringList shownRowTexts(const QRect& rect, const Row& row);
// The row's whole texts, one a line, when some are cut short in `rect`; else "".
QString rowToolTip(const QRect& rect, const Row& row);

class RowDelegate : public QStyledItemDelegate, public PaintsItemText {
    Q_OBJECT
public:
    explicit RowDelegate(QObject* parent = nullptr);

    // The divider as a pixel of its own between two rows, as a Section puts it
    // between rows of widgets (for lists that show such rows); off, it is the
    // row's own last pixel.
    void setSeparateDividers(bool on) { separateDividers_ = on; }
    bool separateDividers() const { return separateDividers_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QStringList paintedTexts(const QModelIndex& index) const override;
    // On hover, the whole texts of a row that shows some of them cut short.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    // Override to show a model's records differently; the default reads the roles.
    virtual Row rowFor(const QModelIndex& index) const { return rowAt(index); }
    // Where paintRow draws the row (the item's rect, less what the delegate paints beside it).
    virtual QRect rowRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    bool _dividerBelow(const QModelIndex& index) const;

    bool separateDividers_ = false;
};

// A list view that is as tall as its rows (the page scrolls, not the list), with a
// one-pixel divider between rows. Clicking a row (or Enter or Space on it) emits
// rowActivated when the list is clickable. With the keyboard the current row
// shows the focus ring and the page scrolls to keep it in view; Page Up and
// Page Down move by what the page shows, Home and End to the first and last row.
class RowList : public QListView {
    Q_OBJECT
public:
    // Without a model the list makes and shows its own RowModel.
    explicit RowList(QAbstractItemModel* model = nullptr, QWidget* parent = nullptr);

    RowModel* rowModel() const; // null when a model of the page's own is shown
    void setClickable(bool clickable);
    // Rows spaced as a Section spaces rows of widgets (RowDelegate::setSeparateDividers).
    void setSeparateDividers(bool on);
    // The key of a row (Row::key, the RowRole::key role).
    QVariant keyAt(int row) const;
    // Rows whose delegate makes them taller in a narrower list (wrapped texts):
    // measured again whenever the width changes.
    void setHeightsFollowWidth(bool on);

    // A list of `rows` in place of a Section's rows of widgets (separate
    // dividers), named `objectName`, clickable when asked:
    //
    //   auto* list = RowList::ofRows(std::move(rows), u"exams-list"_s, true);
    //   connect(list, &RowList::rowActivated, this, [this, list](int row) { _open(list->keyAt(row)); });
    static RowList* ofRows(QList<Row> rows, const QString& objectName, bool clickable,
                           QWidget* parent = nullptr);
    bool isClickable() const { return clickable_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether the current row shows the focus ring now: the list has the focus
    // and the keyboard is in use.
    bool showsCurrent() const { return hasFocus() && keyboard_; }

signals:
    void rowActivated(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void _contentChanged();
    void _keepCurrentInView();
    class QScrollArea* _page() const;

    bool clickable_ = false;
    bool heightsFollowWidth_ = false;
    bool keyboard_ = false; // the current row was reached with the keyboard
    mutable int height_ = -1;
    int keptRow_ = -1;
};

// The rows of an unpadded dashboard panel (RowWidget::inPanel) painted in a
// RowList, for panels whose rows can number in the thousands: each row is
// drawn by one RowWidget kept for the purpose, given the row's texts (its
// title, its first subtitle, its pill or else its trailing text in small muted
// type), so that painted rows and rows of widgets look alike to the pixel.
// `leading` makes the leading widget every row shows (a badge, an icon).
//
//   auto* list = new RowList;
//   list->setItemDelegate(new PanelRowDelegate([] { return iconBadge(u"rate_review"_s, Tone::amber); },
//                                              RowSpacing::panel, list));
class PanelRowDelegate : public RowDelegate {
    Q_OBJECT
public:
    PanelRowDelegate(std::function<QWidget*()> leading, const RowSpacing& spacing, QObject* parent = nullptr);
    ~PanelRowDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QStringList paintedTexts(const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    class Drawn;
    Drawn& _drawn(const Row& row) const;

    std::function<QWidget*()> leading_;
    RowSpacing spacing_;
    mutable std::vector<std::unique_ptr<Drawn>> drawn_; // one for each shape of row
};

// Rows stacked edge to edge (the rows of an unpadded panel), with `gapBelow`
// pixels after the last.
QWidget* rowColumn(const QList<QWidget*>& rows, int gapBelow = 8, QWidget* parent = nullptr);

// The one clickable row, for short interactive lists: when clickable it shows a
// pointing hand, a hover and focus highlight, and emits `clicked` on a click,
// Enter, Return or Space. `trailing` (a button, a check box, a pill) sits at the
// right and keeps its own behaviour.
//
// The middle is either painted from a Row (the look of RowList's rows) or made of
// widgets, for rows a painted row cannot show (a round badge or an avatar at the
// left, a struck-through title, text clamped to two lines):
//
//   auto* row = new RowWidget({.leading = avatar, .title = textLabel(name, TextRole::title)});
//   row->setClickable(true);
//   connect(row, &RowWidget::clicked, this, [this, id] { _open(id); });
//
// The rows of unpadded dashboard panels are the same row, spaced to line up with
// the panel's title:
//
//   auto* row = RowWidget::inPanel(iconBadge(u"rate_review"_s, Tone::amber), title, line, pill);
class RowWidget : public QWidget, public PaintsText {
    Q_OBJECT
public:
    struct Parts {
        QWidget* leading = nullptr; // a badge, an avatar, an icon
        QWidget* title = nullptr;
        QWidget* subtitle = nullptr; // under the title
        QWidget* trailing = nullptr;
    };

    explicit RowWidget(Row row, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    explicit RowWidget(Parts parts, const RowSpacing& spacing = {}, QWidget* parent = nullptr);

    // The row of an unpadded dashboard panel (work to mark, drafts, recent
    // activity, applications waiting): a title (14.5 semi-bold) and the line
    // under it (13, muted; none when empty), each kept to one line.
    static RowWidget* inPanel(QWidget* leading, const QString& title, const QString& subtitle,
                              QWidget* trailing, const RowSpacing& spacing = RowSpacing::panel,
                              QWidget* parent = nullptr);

    // The title and subtitle of a row of widgets, in the painted rows' fonts
    // (objectNames "row-title" and "row-subtitle"). The subtitle wraps.
    static QLabel* titleLabel(const QString& text);
    static QLabel* subtitleLabel(const QString& text);

    // The painted row (empty for a row of widgets).
    void setRow(Row row);
    const Row& row() const { return row_; }
    void setClickable(bool clickable); // pointing hand, hover and `clicked`
    bool isClickable() const { return clickable_; }
    // The space at the left and right of a painted row (RowMetrics::paddingX);
    // painted rows in a panel take the panel's own padding, so that they line
    // up with its title (a row of widgets has it from its RowSpacing).
    void setInset(int inset);
    int inset() const { return inset_; }
    QWidget* trailingWidget() const { return trailing_; }
    // Shaded as under the pointer or the keyboard's focus.
    bool isShaded() const;
    // The whole texts of a painted row that shows some of them cut short (its
    // tooltip on hover); "" when all are whole.
    QString cutTextsTip() const;

    QSize sizeHint() const override;
    QStringList paintedTexts() const override;

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool _painted() const { return !middle_; }
    QRect _paintedArea() const;
    PointerWatch* _pointer();

    Row row_;
    QWidget* trailing_;
    QWidget* middle_ = nullptr; // the widget texts of a row of widgets
    bool clickable_ = false;
    bool hover_ = false;
    int inset_ = RowMetrics::paddingX;
    PointerWatch* pointer_ = nullptr;
};
