/*
 * Holds the column arithmetic and the width-driven layouts of the dashboards. WidthLayout answers
 * Qt's size questions and leaves the geometry to a subclass's arrange, which runs in two modes:
 * with apply false it returns the height for a width, with apply true it also places the items.
 * Both modes have to follow the same path, or the height promised would differ from the height
 * used. Sizes are cached until invalidate is called. DashGeometry works on plain numbers and turns
 * fractional widths into whole pixels.
 */
#include "dash/layouts.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace DashGeometry {

// The count comes from the width and the minimum card width; the gaps are then taken out before
// the rest is shared. With a minimum of 230 and gaps of 16, a width of 1000 gives 4 columns of
// (1000 - 48) / 4 = 238. A width below one card still gives one column.
KpiColumns kpiColumns(double width, int maxColumns) {
    int columns = std::max(1, int(std::floor(width / kpiMinCardWidth)));
    // A grid always has at least one column, even when asked for none.
    columns = std::min(columns, std::max(1, maxColumns));
    return {columns, (width - (columns - 1) * kpiGap) / columns};
}

QList<double> colsWidths(double width, int count, const QList<int>& flex) {
    QList<double> widths;
    if (count <= 0)
        return widths;
    QList<int> weights = flex;
    // Weights that do not match the count, or include one of zero or less, are dropped as a whole
    // in favour of equal columns.
    if (weights.size() != count || std::any_of(weights.begin(), weights.end(), [](int w) { return w <= 0; }))
        weights = QList<int>(count, 1);
    double total = 0;
    for (int w : weights)
        total += w;
    // The gaps come off first and the weights share what is left: with a gap of 20, a width of
    // 1020 and weights 3 and 2 give 600 and 400.
    const double room = width - colsGap * (count - 1);
    for (int w : weights)
        widths << room * w / total;
    return widths;
}

// Rounds the edges rather than the widths, so rounding errors do not add up along the row. Three
// columns of 33.33 without a gap have edges 0, 33, 67 and 100, giving widths of 33, 34 and 33 that
// still fill 100.
QList<Span> spans(const QList<double>& widths, double gap) {
    QList<Span> result;
    double start = 0;
    for (double w : widths) {
        const int left = int(std::lround(start));
        const int right = int(std::lround(start + w));
        result.append({left, right - left});
        start += w + gap;
    }
    return result;
}

} // namespace DashGeometry

namespace DashKit {

// ---- WidthLayout ----

WidthLayout::WidthLayout(QWidget* parent)
    : QLayout(parent) {
    // The subclasses take their gaps from their own fields or from DashGeometry, not from the
    // layout's spacing.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

WidthLayout::~WidthLayout() {
    // The layout owns its items and deletes them; the widgets in them belong to their parent
    // widget.
    qDeleteAll(items_);
}

void WidthLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int WidthLayout::count() const {
    return int(items_.size());
}

QLayoutItem* WidthLayout::itemAt(int index) const {
    // An index out of range gives null, which is how Qt finds the end when it walks through a
    // layout.
    return items_.value(index);
}

// The caller takes over the item. Null for an index out of range lets a loop take from 0 until
// nothing is left.
QLayoutItem* WidthLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations WidthLayout::expandingDirections() const {
    return Qt::Horizontal;
}

bool WidthLayout::hasHeightForWidth() const {
    return true;
}

// Remembers the last width asked for, since Qt tends to repeat the question during one layout
// pass. The measuring area has no height because arrange reads just its position and width.
int WidthLayout::heightForWidth(int width) const {
    if (width == cachedWidth_)
        return cachedHeight_;
    const QMargins m = contentsMargins();
    // Margins wider than the width leave 0, so arrange does not get a negative width.
    const int inner = std::max(0, width - m.left() - m.right());
    cachedWidth_ = width;
    cachedHeight_ = arrange(QRect(0, 0, inner, 0), false) + m.top() + m.bottom();
    return cachedHeight_;
}

// By default the widest visible item decides; layouts that put items side by side override this.
int WidthLayout::preferredWidth() const {
    int width = 0;
    for (QLayoutItem* item : visibleItems())
        width = std::max(width, item->sizeHint().width());
    return width;
}

QSize WidthLayout::sizeHint() const {
    if (!cachedHint_) {
        const QMargins m = contentsMargins();
        const int width = preferredWidth() + m.left() + m.right();
        // The hint's height is the one that belongs to the preferred width; asking for it also
        // replaces the remembered width.
        cachedHint_ = QSize(width, heightForWidth(width));
    }
    return *cachedHint_;
}

QSize WidthLayout::minimumSize() const {
    if (!cachedMinimum_) {
        const QMargins m = contentsMargins();
        int width = 0;
        for (QLayoutItem* item : visibleItems())
            width = std::max(width, item->minimumSize().width());
        // The height follows the width it is given (heightForWidth).
        cachedMinimum_ = QSize(width + m.left() + m.right(), 0);
    }
    return *cachedMinimum_;
}

void WidthLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    // The margins come off here just as heightForWidth takes them off, so arrange sees the width
    // it was measured with.
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

// The three caches depend on the items and their size hints, so they are dropped together. A
// subclass that caches more has to clear it here as well.
void WidthLayout::invalidate() {
    cachedWidth_ = -1;
    cachedHint_.reset();
    cachedMinimum_.reset();
    QLayout::invalidate();
}

// Items holding hidden widgets count as empty, so they take neither room nor a gap.
QList<QLayoutItem*> WidthLayout::visibleItems() const {
    QList<QLayoutItem*> visible;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            visible << item;
    return visible;
}

// An item whose height depends on its width is asked for that width; another gets its hint, raised
// to its minimum. The maximum is applied last and wins: a hint of 20 with a minimum of 30 and a
// maximum of 25 gives 25.
int WidthLayout::itemHeight(QLayoutItem* item, int width) {
    int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    if (!item->hasHeightForWidth())
        height = std::max(height, item->minimumSize().height());
    return std::min(height, item->maximumSize().height());
}

// ---- ColumnLayout ----

ColumnLayout::ColumnLayout(int maxWidth, int spacing, QWidget* parent)
    : WidthLayout(parent)
    , maxWidth_(maxWidth)
    , gap_(spacing) {}

int ColumnLayout::arrange(const QRect& area, bool apply) const {
    // The column is capped and centred: a maximum of 800 in an area of 1000 leaves 100 on each
    // side.
    const int width = std::min(maxWidth_, area.width());
    const int x = area.x() + (area.width() - width) / 2;
    int y = area.y();
    bool first = true;
    for (QLayoutItem* item : visibleItems()) {
        if (!first)
            y += gap_;
        first = false;
        const int h = itemHeight(item, width);
        if (apply)
            item->setGeometry(QRect(x, y, width, h));
        y += h;
    }
    return y - area.y();
}

// ---- KpiGridLayout ----

KpiGridLayout::KpiGridLayout(int maxColumns, QWidget* parent)
    : WidthLayout(parent)
    , maxColumns_(maxColumns) {}

int KpiGridLayout::columnsFor(int width) const {
    return DashGeometry::kpiColumns(width, maxColumns_).columns;
}

int KpiGridLayout::preferredWidth() const {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. Three cards with room for four columns ask for the width of three, and no cards
    // ask for one.
    const int n = std::clamp(int(visibleItems().size()), 1, std::max(1, maxColumns_));
    return n * DashGeometry::kpiMinCardWidth + (n - 1) * DashGeometry::kpiGap;
}

int KpiGridLayout::arrange(const QRect& area, bool apply) const {
    const auto grid = DashGeometry::kpiColumns(area.width(), maxColumns_);
    const auto cells = DashGeometry::spans(QList<double>(grid.columns, grid.cardWidth), DashGeometry::kpiGap);
    const QList<QLayoutItem*> items = visibleItems();
    int y = area.y();
    // Five cards in three columns make rows of three and two; the last row keeps the column widths
    // instead of stretching to fill the line.
    for (qsizetype rowStart = 0; rowStart < items.size(); rowStart += grid.columns) {
        if (rowStart > 0)
            y += DashGeometry::kpiGap;
        const qsizetype rowEnd = std::min(items.size(), rowStart + grid.columns);
        // Cards of one row share the tallest card's height, so their edges line up.
        int rowHeight = 0;
        for (qsizetype i = rowStart; i < rowEnd; ++i)
            rowHeight = std::max(rowHeight, itemHeight(items[i], cells[i - rowStart].width));
        // Placing needs a second pass, because the row's height is known only after its cards have
        // been measured.
        if (apply)
            for (qsizetype i = rowStart; i < rowEnd; ++i) {
                const auto cell = cells[i - rowStart];
                items[i]->setGeometry(QRect(area.x() + cell.x, y, cell.width, rowHeight));
            }
        y += rowHeight;
    }
    return y - area.y();
}

// ---- ColsLayout ----

ColsLayout::ColsLayout(QList<int> flex, int breakAt, QWidget* parent)
    : WidthLayout(parent)
    , flex_(std::move(flex))
    , breakAt_(breakAt) {}

// The hint asks for the break width itself, whatever the items would like.
int ColsLayout::preferredWidth() const {
    return breakAt_;
}

int ColsLayout::arrange(const QRect& area, bool apply) const {
    QList<QLayoutItem*> items;
    QList<int> weights;
    for (int i = 0; i < items_.size(); ++i) {
        if (items_[i]->isEmpty())
            continue;
        items << items_[i];
        // The weight is looked up by the item's place among all items, hidden ones included, so it
        // stays with its column. Weights 2, 1, 1 with the middle item hidden leave 2 and 1.
        weights << (flex_.size() == items_.size() ? flex_[i] : 1);
    }
    if (items.isEmpty())
        return 0;

    // In the stacked form the weights play no part and each item gets the full width.
    if (!DashGeometry::colsSideBySide(area.width(), breakAt_)) {
        int y = area.y();
        for (int i = 0; i < items.size(); ++i) {
            if (i > 0)
                y += DashGeometry::colsGap;
            const int h = itemHeight(items[i], area.width());
            if (apply)
                items[i]->setGeometry(QRect(area.x(), y, area.width(), h));
            y += h;
        }
        return y - area.y();
    }

    const auto cells = DashGeometry::spans(DashGeometry::colsWidths(area.width(), int(items.size()), weights),
                                           DashGeometry::colsGap);
    int height = 0;
    for (int i = 0; i < items.size(); ++i) {
        // Each column keeps its own height and starts at the top; the tallest one sets the height
        // of the whole, but the others are not stretched to it.
        const int h = itemHeight(items[i], cells[i].width);
        if (apply)
            items[i]->setGeometry(QRect(area.x() + cells[i].x, area.y(), cells[i].width, h));
        height = std::max(height, h);
    }
    return height;
}

// ---- FlowLayout ----

FlowLayout::FlowLayout(int spacingAcross, int spacingDown, QWidget* parent)
    : WidthLayout(parent)
    , across_(spacingAcross)
    , down_(spacingDown) {}

// The width that holds the items on one line, gaps included.
int FlowLayout::preferredWidth() const {
    int width = 0;
    const auto items = visibleItems();
    for (QLayoutItem* item : items)
        width += item->sizeHint().width();
    return width + std::max<int>(0, int(items.size()) - 1) * across_;
}

int FlowLayout::arrange(const QRect& area, bool apply) const {
    struct Placed {
        QLayoutItem* item;
        int x;
        int width;
        int height;
    };
    int y = area.y();
    // Items are collected here until their line is complete, since centring them vertically needs
    // the height of the tallest.
    QList<Placed> line;
    int lineHeight = 0;
    // Places the collected items at the present y, moves y past them and starts an empty line. It
    // therefore has to run before the gap below is added.
    auto finishLine = [&] {
        if (apply)
            for (const Placed& p : line)
                p.item->setGeometry(
                    QRect(area.x() + p.x, y + (lineHeight - p.height) / 2, p.width, p.height));
        y += lineHeight;
        line.clear();
        lineHeight = 0;
    };
    int x = 0;
    for (QLayoutItem* item : visibleItems()) {
        const int width = std::min(item->sizeHint().width(), area.width());
        // An exact fit stays on the line: in an area of 200 with a gap of 10, items of 90 and 100
        // reach 200 and share it, while a following 80 wraps. The first item of a line does not
        // wrap, and its width was capped to the area above.
        if (!line.isEmpty() && x + across_ + width > area.width()) {
            finishLine();
            y += down_;
            x = 0;
        } else if (!line.isEmpty()) {
            x += across_;
        }
        const int height = itemHeight(item, width);
        line.append({item, x, width, height});
        lineHeight = std::max(lineHeight, height);
        x += width;
    }
    // The last line has no following item to finish it.
    if (!line.isEmpty())
        finishLine();
    return y - area.y();
}

// ---- FittingColumnsLayout ----

FittingColumnsLayout::FittingColumnsLayout(int spacingAcross, int spacingDown, QWidget* parent)
    : WidthLayout(parent)
    , across_(spacingAcross)
    , down_(spacingDown) {}

// Room for the items in a single row, each as wide as the widest.
int FittingColumnsLayout::preferredWidth() const {
    const auto items = visibleItems();
    int widest = 0;
    for (QLayoutItem* item : items)
        widest = std::max(widest, item->sizeHint().width());
    return int(items.size()) * widest + std::max<int>(0, int(items.size()) - 1) * across_;
}

int FittingColumnsLayout::columnsFor(int width) const {
    const auto items = visibleItems();
    int widest = 0;
    for (QLayoutItem* item : items)
        widest = std::max(widest, item->sizeHint().width());
    int columns = std::max<int>(1, int(items.size()));
    // Starts with one row and drops a column at a time until the widest item fits. Four items up
    // to 100 wide, with a gap of 10 in a width of 350, would get 80 each in four columns and 110
    // each in three, so three are used. One column is accepted even when it is too narrow.
    while (columns > 1 && (width - (columns - 1) * across_) / double(columns) < widest)
        --columns;
    return columns;
}

int FittingColumnsLayout::arrange(const QRect& area, bool apply) const {
    const auto items = visibleItems();
    // With nothing visible there is no row to measure, and the height is 0.
    if (items.isEmpty())
        return 0;
    const int columns = columnsFor(area.width());
    const double cellWidth = (area.width() - (columns - 1) * across_) / double(columns);
    // The same whole-pixel columns serve each row, so the cells line up from one row to the next.
    const auto cells = DashGeometry::spans(QList<double>(columns, cellWidth), across_);
    int y = area.y();
    for (qsizetype rowStart = 0; rowStart < items.size(); rowStart += columns) {
        if (rowStart > 0)
            y += down_;
        const qsizetype rowEnd = std::min(items.size(), rowStart + columns);
        int rowHeight = 0;
        for (qsizetype i = rowStart; i < rowEnd; ++i)
            rowHeight = std::max(rowHeight, itemHeight(items[i], cells[i - rowStart].width));
        // Cells of a row share the height of its tallest item, which is complete only after the
        // loop above.
        if (apply)
            for (qsizetype i = rowStart; i < rowEnd; ++i) {
                const auto cell = cells[i - rowStart];
                items[i]->setGeometry(QRect(area.x() + cell.x, y, cell.width, rowHeight));
            }
        y += rowHeight;
    }
    return y - area.y();
}

// ---- SplitLineLayout ----

SplitLineLayout::SplitLineLayout(int spacingAcross, int spacingDown, QWidget* parent)
    : WidthLayout(parent)
    , across_(spacingAcross)
    , down_(spacingDown) {}

int SplitLineLayout::preferredWidth() const {
    int width = 0;
    const auto items = visibleItems();
    for (QLayoutItem* item : items)
        width += item->sizeHint().width();
    return width + std::max<int>(0, int(items.size()) - 1) * across_;
}

// Works on the first two visible items. They share a line, the first at the left and the second at
// the right, or stand one below the other when they do not fit. If the first is hidden, the second
// takes its place at the left.
int SplitLineLayout::arrange(const QRect& area, bool apply) const {
    const auto items = visibleItems();
    if (items.isEmpty())
        return 0;
    QLayoutItem* lead = items[0];
    const int leadWidth = std::min(lead->sizeHint().width(), area.width());
    const int leadHeight = itemHeight(lead, leadWidth);
    if (items.size() == 1) {
        if (apply)
            lead->setGeometry(QRect(area.x(), area.y(), leadWidth, leadHeight));
        return leadHeight;
    }
    QLayoutItem* tail = items[1];
    const int tailWidth = std::min(tail->sizeHint().width(), area.width());
    const int tailHeight = itemHeight(tail, tailWidth);
    // In an area of 300 with a gap of 12, widths of 180 and 100 need 292 and share the line, with
    // the second starting at 200. The shorter one is centred against the taller.
    if (leadWidth + across_ + tailWidth <= area.width()) {
        const int height = std::max(leadHeight, tailHeight);
        if (apply) {
            lead->setGeometry(QRect(area.x(), area.y() + (height - leadHeight) / 2, leadWidth, leadHeight));
            tail->setGeometry(QRect(area.x() + area.width() - tailWidth, area.y() + (height - tailHeight) / 2,
                                    tailWidth, tailHeight));
        }
        return height;
    }
    // Stacked, both start at the left edge and keep their own widths.
    if (apply) {
        lead->setGeometry(QRect(area.x(), area.y(), leadWidth, leadHeight));
        tail->setGeometry(QRect(area.x(), area.y() + leadHeight + down_, tailWidth, tailHeight));
    }
    return leadHeight + down_ + tailHeight;
}

} // namespace DashKit
