#pragma once
// Width-driven layouts of the dashboard kit. Each places its items from the
// width it is given and reports the height that width needs, so the dashboards'
// columns, card widths and break points are exact at any window size.

#include <QLayout>
#include <QList>

#include <optional>

// The arithmetic behind the layouts, kept apart so it can be checked directly.
namespace DashGeometry {

inline constexpr int kpiMinCardWidth = 230;
inline constexpr int kpiGap = 16;
inline constexpr int colsGap = 16;
inline constexpr int colsBreakAt = 1000;

struct KpiColumns {
    int columns = 1;
    double cardWidth = 0;
};
// Columns and card width of a figure grid `width` wide.
KpiColumns kpiColumns(double width, int maxColumns);

// Whether a split `width` wide shows its children side by side.
inline bool colsSideBySide(double width, double breakAt = colsBreakAt) {
    return width >= breakAt;
}
// The children's widths when side by side, in proportion to `flex` (1 each when empty).
QList<double> colsWidths(double width, int count, const QList<int>& flex);

// Whole-pixel spans for `count` cells of `cellWidth` with `gap` between them,
// starting at 0: each cell's edges are rounded from their exact positions, so
// the total stays exact and no cell drifts.
struct Span {
    int x;
    int width;
};
QList<Span> spans(const QList<double>& widths, double gap);

} // namespace DashGeometry

namespace DashKit {

// Base of the kit's layouts: holds the items; subclasses place them for a width.
class WidthLayout : public QLayout {
public:
    explicit WidthLayout(QWidget* parent = nullptr);
    ~WidthLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

protected:
    // Places the visible items inside `area` (already without the margins) when
    // `apply` is set, and returns the height they take.
    virtual int arrange(const QRect& area, bool apply) const = 0;
    // The width the layout would like, without margins.
    virtual int preferredWidth() const;

    QList<QLayoutItem*> visibleItems() const;
    static int itemHeight(QLayoutItem* item, int width);

    QList<QLayoutItem*> items_;

private:
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
    // Until the next invalidate: each asks every item, and a wrapping label
    // answers by laying its text out.
    mutable std::optional<QSize> cachedHint_;
    mutable std::optional<QSize> cachedMinimum_;
};

// Items stacked top to bottom at the full width of a column that is centred
// and never wider than `maxWidth`.
class ColumnLayout : public WidthLayout {
public:
    ColumnLayout(int maxWidth, int spacing, QWidget* parent = nullptr);

protected:
    int arrange(const QRect& area, bool apply) const override;

private:
    int maxWidth_;
    int gap_;
};

// The figure grid: columns from the width, equal card widths, rows as tall as
// their tallest card, a short last row left-aligned.
class KpiGridLayout : public WidthLayout {
public:
    explicit KpiGridLayout(int maxColumns, QWidget* parent = nullptr);
    int columnsFor(int width) const;

protected:
    int arrange(const QRect& area, bool apply) const override;
    int preferredWidth() const override;

private:
    int maxColumns_;
};

// Side by side in proportion to `flex` from `breakAt` wide, else stacked.
class ColsLayout : public WidthLayout {
public:
    ColsLayout(QList<int> flex, int breakAt, QWidget* parent = nullptr);

protected:
    int arrange(const QRect& area, bool apply) const override;
    int preferredWidth() const override;

private:
    QList<int> flex_;
    int breakAt_;
};

// Items placed like words in a line, wrapping when short of width, each line's
// items vertically centred.
class FlowLayout : public WidthLayout {
public:
    FlowLayout(int spacingAcross, int spacingDown, QWidget* parent = nullptr);

protected:
    int arrange(const QRect& area, bool apply) const override;
    int preferredWidth() const override;

private:
    int across_;
    int down_;
};

// Items in equal columns: all of them side by side when each fits its share
// of the width, else in as many columns as they fit in, in order left to
// right and then down. No item is given less room than it asks for while a
// column can give it that room.
class FittingColumnsLayout : public WidthLayout {
public:
    FittingColumnsLayout(int spacingAcross, int spacingDown, QWidget* parent = nullptr);
    int columnsFor(int width) const;

protected:
    int arrange(const QRect& area, bool apply) const override;
    int preferredWidth() const override;

private:
    int across_;
    int down_;
};

// Two blocks on one line, the first at the left and the second at the right
// edge, the second wrapping below the first when they do not fit.
class SplitLineLayout : public WidthLayout {
public:
    SplitLineLayout(int spacingAcross, int spacingDown, QWidget* parent = nullptr);

protected:
    int arrange(const QRect& area, bool apply) const override;
    int preferredWidth() const override;

private:
    int across_;
    int down_;
};

} // namespace DashKit
