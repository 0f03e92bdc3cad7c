#include "ui/row_list.h"
#include "ui/accessible_role.h"
#include "ui/spoken_name.h"

#include "ui/elided_label.h"
#include "ui/focus_ring.h"
#include "ui/freed_memory.h"
#include "ui/long_text.h"
#include "ui/pointer_watch.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

QFont _titleFont(bool strong) {
    QFont font = textFont(TextRole::title);
    if (!strong)
        font.setWeight(QFont::Normal);
    return font;
}
QFont _subtitleFont() {
    return textFont(TextRole::subtitle);
}
constexpr int trailingIconSize = 18;

// Heights, painting and rowTexts all go through here, so {"a", "", "b"} is measured as two lines
// and painted as two. Counting the raw list instead would leave a gap in the row.
QStringList _lines(const QStringList& subtitles) {
    QStringList lines;
    for (const QString& line : subtitles)
        if (!line.isEmpty())
            lines.append(line);
    return lines;
}

} // namespace

Row rowAt(const QModelIndex& index) {
    // A RowModel's rows as they are: a long list asks for every row's height.
    if (const auto* model = qobject_cast<const RowModel*>(index.model());
        model && index.isValid() && index.row() < model->rowCount())
        return model->row(index.row());
    Row row;
    row.title = index.data(RowRole::title).toString();
    row.icon = index.data(RowRole::icon).toString();
    row.iconColor = index.data(RowRole::iconColor).value<QColor>();
    const QVariant strong = index.data(RowRole::strongTitle);
    row.strongTitle = strong.isValid() ? strong.toBool() : true;
    row.subtitles = index.data(RowRole::subtitles).toStringList();
    row.trailingText = index.data(RowRole::trailingText).toString();
    row.pillLabel = index.data(RowRole::pillLabel).toString();
    if (const QVariant tone = index.data(RowRole::pillTone); tone.canConvert<Tone>())
        row.pillTone = tone.value<Tone>();
    row.trailingIcon = index.data(RowRole::trailingIcon).toString();
    row.key = index.data(RowRole::key);
    if (const QVariant style = index.data(RowRole::iconStyle); style.isValid())
        row.iconStyle = Brand::IconStyle(style.toInt());
    row.figure = index.data(RowRole::figure).toString();
    if (!row.figure.isEmpty()) {
        row.figureFont = index.data(RowRole::figureFont).value<QFont>();
        row.figureColor = index.data(RowRole::figureColor).value<QColor>();
        if (const QVariant gap = index.data(RowRole::figureGap); gap.isValid())
            row.figureGap = gap.toInt();
    }
    return row;
}

// --- RowModel ---

RowModel::RowModel(QObject* parent)
    : QAbstractListModel(parent) {}

namespace {

// A row's texts in blocks of its own. Texts shared with the records they were
// made from sit among the decoded answer's blocks, all over the memory the
// answer took; kept alive there, they would keep all of it from going back to
// the system once the records have gone.
void _own(QString& text) {
    // Literals (no block at all) stay as they are.
    if (text.data_ptr().d_ptr() && text.data_ptr().needsDetach())
        text.detach();
}

void _ownTexts(Row& row) {
    for (QString* text :
         {&row.icon, &row.title, &row.trailingText, &row.pillLabel, &row.trailingIcon, &row.figure})
        _own(*text);
    for (QString& line : row.subtitles)
        _own(line);
}

} // namespace

// Rows made from a large answer: what decoding it took goes back to the system
// once they are shown.
constexpr qsizetype manyRows = 1000;

void RowModel::setRows(QList<Row> rows) {
    for (Row& row : rows)
        _ownTexts(row);
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (rows_.size() >= manyRows)
        FreedMemory::returnSoon();
}

void RowModel::append(const QList<Row>& rows) {
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size() - 1));
    rows_.append(rows);
    for (qsizetype k = rows_.size() - rows.size(); k < rows_.size(); ++k)
        _ownTexts(rows_[k]);
    endInsertRows();
    if (rows.size() >= manyRows)
        FreedMemory::returnSoon();
}

void RowModel::replace(int index, Row row) {
    if (index < 0 || index >= rows_.size())
        return;
    rows_[index] = std::move(row);
    // No roles are named, which tells views that any of them may have changed. A RowList also
    // measures itself again, since the new row may have another number of subtitles.
    emit dataChanged(this->index(index), this->index(index));
}

namespace {

// What a screen reader says after a row's title: its subtitles, figure and pill.
QString _description(const Row& row) {
    QStringList parts = row.subtitles;
    if (!row.figure.isEmpty())
        parts << row.figure;
    if (!row.pillLabel.isEmpty())
        parts << row.pillLabel;
    parts.removeAll(QString());
    return parts.join(u", ");
}

} // namespace

int RowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_.at(index.row());
    switch (role) {
    case RowRole::title:
        return row.title;
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::AccessibleDescriptionRole:
        return _description(row);
    case RowRole::icon:
        return row.icon;
    case RowRole::iconColor:
        return row.iconColor;
    case RowRole::strongTitle:
        return row.strongTitle;
    case RowRole::subtitles:
        return row.subtitles;
    case RowRole::trailingText:
        return row.trailingText;
    case RowRole::pillLabel:
        return row.pillLabel;
    case RowRole::pillTone:
        return QVariant::fromValue(row.pillTone);
    case RowRole::trailingIcon:
        return row.trailingIcon;
    case RowRole::key:
        return row.key;
    case RowRole::iconStyle:
        return int(row.iconStyle);
    case RowRole::figure:
        return row.figure;
    case RowRole::figureFont:
        return row.figureFont;
    case RowRole::figureColor:
        return row.figureColor;
    case RowRole::figureGap:
        return row.figureGap;
    default:
        return {};
    }
}

// --- painting ---

int RowMetrics::heightFor(int subtitleCount) {
    if (subtitleCount <= 0)
        return oneLine;
    if (subtitleCount == 1)
        return twoLines;
    // Four subtitles give 88 + 2 * 20 = 128; two give 88, the same as the constant.
    return threeLines + (subtitleCount - 2) * extraLine;
}

namespace {

// Where a row's title and subtitles go in `rect`: right of the icon, left of
// what sits at the right (the trailing icon, the pill, the trailing text).
struct TextArea {
    int left;
    int width;
    int trailingTextWidth; // the room the trailing text is given
};

// The figure's box, measured as a label of its text measures itself.
QSize _figureSize(const Row& row) {
    if (row.figure.isEmpty())
        return {};
    return QFontMetrics(row.figureFont)
        .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignVCenter, row.figure)
        .size();
}

TextArea _textArea(const QRect& rect, const Row& row) {
    using namespace RowMetrics;
    int left = rect.left() + paddingX;
    int right = rect.right() + 1 - paddingX;
    if (!row.icon.isEmpty())
        left += iconSize + iconGap;
    if (!row.trailingIcon.isEmpty())
        right -= trailingIconSize + trailingGap;
    if (!row.pillLabel.isEmpty())
        right -= Pill::sizeFor(row.pillLabel).width() + (row.figure.isEmpty() ? trailingGap : row.figureGap);
    if (!row.figure.isEmpty())
        right -= _figureSize(row).width() + trailingGap;
    int trailing = 0;
    if (!row.trailingText.isEmpty()) {
        const int needed =
            int(std::ceil(QFontMetricsF(_subtitleFont()).horizontalAdvance(row.trailingText))) + 1;
        trailing = std::min(needed, std::max(0, (right - left) / 2));
        right -= trailing + trailingGap;
    }
    return {left, std::max(0, right - left), trailing};
}

} // namespace

QStringList shownRowTexts(const QRect& rect, const Row& row) {
    const TextArea area = _textArea(rect, row);
    const QFontMetrics titleMetrics(_titleFont(row.strongTitle));
    const QFontMetrics subMetrics(_subtitleFont());
    QStringList texts;
    if (!row.title.isEmpty())
        texts << LongText::elided(titleMetrics, row.title, Qt::ElideRight, area.width);
    for (const QString& line : _lines(row.subtitles))
        texts << LongText::elided(subMetrics, line, Qt::ElideRight, area.width);
    if (!row.trailingText.isEmpty())
        texts << LongText::elided(subMetrics, row.trailingText, Qt::ElideRight, area.trailingTextWidth);
    if (!row.figure.isEmpty())
        texts << row.figure;
    if (!row.pillLabel.isEmpty())
        texts << row.pillLabel;
    return texts;
}

QString rowToolTip(const QRect& rect, const Row& row) {
    const QStringList whole = rowTexts(row);
    return shownRowTexts(rect, row) == whole ? QString() : whole.join(u'\n');
}

void paintRow(QPainter* painter, const QRect& rect, const Row& row) {
    using namespace RowMetrics;
    painter->save();
    const TextArea area = _textArea(rect, row);
    int right = rect.right() + 1 - paddingX;
    const int centerY = rect.center().y();

    if (!row.icon.isEmpty()) {
        painter->setFont(Brand::iconFont(iconSize, row.iconStyle));
        painter->setPen(row.iconColor.isValid() ? row.iconColor : Brand::muted);
        painter->drawText(QRect(rect.left() + paddingX, centerY - iconSize / 2, iconSize, iconSize),
                          Qt::AlignCenter, row.icon);
    }
    if (!row.trailingIcon.isEmpty()) {
        painter->setFont(Brand::iconFont(trailingIconSize));
        painter->setPen(Brand::muted);
        painter->drawText(QRect(right - trailingIconSize, centerY - trailingIconSize / 2, trailingIconSize,
                                trailingIconSize),
                          Qt::AlignCenter, row.trailingIcon);
        right -= trailingIconSize + trailingGap;
    }
    // The figure and the pill are centred together, as the parts of one trailing widget.
    const QSize pillSize = row.pillLabel.isEmpty() ? QSize() : Pill::sizeFor(row.pillLabel);
    const QSize figureSize = _figureSize(row);
    const int groupHeight = std::max(pillSize.height(), figureSize.height());
    // Placed as a layout centres a trailing widget: any odd pixel goes below.
    const int groupTop = rect.top() + (rect.height() - groupHeight) / 2;
    if (!row.pillLabel.isEmpty()) {
        Pill::paint(painter,
                    QPoint(right - pillSize.width(), groupTop + (groupHeight - pillSize.height()) / 2),
                    row.pillLabel, row.pillTone);
        right -= pillSize.width() + (row.figure.isEmpty() ? trailingGap : row.figureGap);
    }
    if (!row.figure.isEmpty()) {
        painter->setFont(row.figureFont);
        painter->setPen(row.figureColor.isValid() ? row.figureColor : Brand::text);
        painter->drawText(QRect(right - figureSize.width(), groupTop, figureSize.width(), groupHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, row.figure);
        right -= figureSize.width() + trailingGap;
    }
    if (!row.trailingText.isEmpty()) {
        painter->setFont(_subtitleFont());
        painter->setPen(Brand::muted);
        const QFontMetrics fm(painter->font());
        const int width = area.trailingTextWidth;
        painter->drawText(QRect(right - width, rect.top(), width, rect.height()),
                          Qt::AlignVCenter | Qt::AlignRight,
                          LongText::elided(fm, row.trailingText, Qt::ElideRight, width));
    }

    const int left = area.left;
    const int width = area.width;
    const QStringList lines = _lines(row.subtitles);
    const QFontMetrics titleMetrics(_titleFont(row.strongTitle));
    const QFontMetrics subMetrics(_subtitleFont());
    const int blockHeight = titleMetrics.height() + int(lines.size()) * (subMetrics.height() + lineGap);
    int y = centerY - blockHeight / 2;

    painter->setFont(_titleFont(row.strongTitle));
    painter->setPen(Brand::text);
    painter->drawText(QRect(left, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      LongText::elided(titleMetrics, row.title, Qt::ElideRight, width));
    y += titleMetrics.height() + lineGap;
    painter->setFont(_subtitleFont());
    painter->setPen(Brand::muted);
    for (const QString& line : lines) {
        painter->drawText(QRect(left, y, width, subMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          LongText::elided(subMetrics, line, Qt::ElideRight, width));
        y += subMetrics.height() + lineGap;
    }
    painter->restore();
}

QStringList rowTexts(const Row& row) {
    QStringList texts;
    if (!row.title.isEmpty())
        texts.append(row.title);
    texts.append(_lines(row.subtitles));
    if (!row.trailingText.isEmpty())
        texts.append(row.trailingText);
    if (!row.figure.isEmpty())
        texts.append(row.figure);
    if (!row.pillLabel.isEmpty())
        texts.append(row.pillLabel);
    return texts;
}

// --- RowDelegate ---

RowDelegate::RowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// A divider between rows: none below the last.
bool RowDelegate::_dividerBelow(const QModelIndex& index) const {
    return index.row() < index.model()->rowCount(index.parent()) - 1;
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    const bool divider = _dividerBelow(index);
    QStyleOptionViewItem rowOption = option;
    if (separateDividers_ && divider)
        rowOption.rect.setBottom(option.rect.bottom() - 1);
    const auto* list = qobject_cast<const RowList*>(option.widget);
    if (list && list->isClickable() && (option.state & QStyle::State_MouseOver))
        painter->fillRect(rowOption.rect, Brand::background);
    paintRow(painter, rowRect(rowOption, index), rowFor(index));
    if (divider)
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                          Brand::line);
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int height = RowMetrics::heightFor(int(_lines(rowFor(index).subtitles).size()));
    return {200, separateDividers_ && _dividerBelow(index) ? height + 1 : height};
}

QStringList RowDelegate::paintedTexts(const QModelIndex& index) const {
    return rowTexts(rowFor(index));
}

QRect RowDelegate::rowRect(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return option.rect;
}

// A row whose texts are cut short shows them whole on hover.
bool RowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = rowToolTip(rowRect(option, index), rowFor(index));
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

// --- RowList ---

RowList::RowList(QAbstractItemModel* model, QWidget* parent)
    : QListView(parent) {
    setObjectName(QStringLiteral("rows"));
    setModel(model ? model : new RowModel(this));
    setItemDelegate(new RowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
    setProperty("focusRing", false); // the current row shows it, not the whole list
    // Clear and borderless by the app's style sheet: a sheet of each list's own
    // is built anew for every list and again whenever it is moved to a parent,
    // which made a page of many lists slow to show.
    viewport()->setAutoFillBackground(false);

    QAbstractItemModel* m = this->model();
    // A list filled again (a reload after coming back to it) keeps its current
    // row where it was, as far as the new rows reach.
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { keptRow_ = currentIndex().isValid() ? currentIndex().row() : -1; });
    connect(m, &QAbstractItemModel::modelReset, this, [this] {
        _contentChanged();
        const int rows = this->model()->rowCount();
        // Rows arriving in a list that has the focus: the keyboard starts at the first.
        if (keptRow_ < 0 && hasFocus())
            keptRow_ = 0;
        if (keptRow_ >= 0 && rows > 0)
            setCurrentIndex(this->model()->index(std::min(keptRow_, rows - 1), 0));
        keptRow_ = -1;
    });
    connect(m, &QAbstractItemModel::layoutChanged, this, [this] { _contentChanged(); });
    connect(m, &QAbstractItemModel::rowsInserted, this, [this] { _contentChanged(); });
    connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { _contentChanged(); });
    connect(m, &QAbstractItemModel::dataChanged, this, [this] { _contentChanged(); });
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (clickable_ && index.isValid())
            emit rowActivated(index.row());
    });
}

RowModel* RowList::rowModel() const {
    return qobject_cast<RowModel*>(model());
}

void RowList::setSeparateDividers(bool on) {
    if (auto* delegate = qobject_cast<RowDelegate*>(itemDelegate()))
        delegate->setSeparateDividers(on);
    _contentChanged();
}

QVariant RowList::keyAt(int row) const {
    return model()->index(row, 0).data(RowRole::key);
}

RowList* RowList::ofRows(QList<Row> rows, const QString& objectName, bool clickable, QWidget* parent) {
    auto* list = new RowList(nullptr, parent);
    list->setObjectName(objectName);
    list->setSeparateDividers(true);
    list->setClickable(clickable);
    list->rowModel()->setRows(std::move(rows));
    return list;
}

void RowList::setHeightsFollowWidth(bool on) {
    heightsFollowWidth_ = on;
    setResizeMode(on ? QListView::Adjust : QListView::Fixed);
}

void RowList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    if (heightsFollowWidth_ && event->oldSize().width() != event->size().width())
        _contentChanged();
}

void RowList::setClickable(bool clickable) {
    clickable_ = clickable;
    // The cursor goes on the viewport, the widget that is actually under the mouse. The focus
    // policy keeps a list that cannot be clicked out of the tab order.
    viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
}

QSize RowList::sizeHint() const {
    if (height_ < 0) {
        const QStyleOptionViewItem option;
        int total = 0;
        const int rows = this->model()->rowCount();
        for (int r = 0; r < rows; ++r)
            total += itemDelegate()->sizeHint(option, model()->index(r, 0)).height();
        height_ = total;
    }
    return {QListView::sizeHint().width(), height_ + 2 * frameWidth()};
}

QSize RowList::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void RowList::_contentChanged() {
    // Cleared before updateGeometry, so that the layout's next question for the size measures
    // afresh.
    height_ = -1;
    updateGeometry();
    viewport()->update();
}

void RowList::keyPressEvent(QKeyEvent* event) {
    if (!keyboard_) {
        keyboard_ = true;
        viewport()->update();
        _keepCurrentInView();
    }
    const int key = event->key();
    if (clickable_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        currentIndex().isValid()) {
        // Whoever listens may replace the page this list is on: nothing runs after.
        emit rowActivated(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

// The row the keyboard is on shows the ring, over whatever delegate painted it.
void RowList::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!showsCurrent() || !currentIndex().isValid())
        return;
    QPainter painter(viewport());
    FocusRing::paint(&painter, QRectF(visualRect(currentIndex())).adjusted(2, 1, -2, -1));
}

void RowList::mousePressEvent(QMouseEvent* event) {
    if (keyboard_) {
        keyboard_ = false;
        viewport()->update();
    }
    QListView::mousePressEvent(event);
}

void RowList::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    keyboard_ =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason ||
        (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && FocusRing::keyboardInUse());
    QListView::focusInEvent(event);
    _keepCurrentInView();
}

void RowList::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    viewport()->update();
}

void RowList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    _keepCurrentInView();
}

QScrollArea* RowList::_page() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            if (area->widget() && area->widget()->isAncestorOf(this))
                return area;
    return nullptr;
}

// The page scrolls, not the list: the page brings the current row into view,
// with a little of the rows around it.
void RowList::_keepCurrentInView() {
    if (!showsCurrent() || !currentIndex().isValid())
        return;
    QScrollArea* page = _page();
    if (!page)
        return;
    const QRect row = visualRect(currentIndex());
    if (!row.isValid())
        return;
    const QPoint top = viewport()->mapTo(page->widget(), row.topLeft());
    const int margin = std::min(24, std::max(0, (page->viewport()->height() - row.height()) / 2));
    page->ensureVisible(top.x(), top.y() + row.height() / 2, 0, row.height() / 2 + margin);
}

// Page Up and Page Down move by as many rows as the page shows; Qt's own would
// move by the list's height, which is all of it.
QModelIndex RowList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action != MovePageUp && action != MovePageDown)
        return QListView::moveCursor(action, modifiers);
    const int rows = model()->rowCount(rootIndex());
    if (rows == 0)
        return {};
    QScrollArea* page = _page();
    const QModelIndex current = currentIndex().isValid() ? currentIndex() : model()->index(0, 0, rootIndex());
    const int step = page ? std::max(1, page->viewport()->height() - 2 * RowMetrics::oneLine) : height();
    const int y = visualRect(current).center().y() + (action == MovePageDown ? step : -step);
    if (y <= 0)
        return model()->index(0, 0, rootIndex());
    const QModelIndex there = indexAt(QPoint(1, std::min(y, viewport()->height() - 1)));
    return there.isValid() ? there : model()->index(action == MovePageDown ? rows - 1 : 0, 0, rootIndex());
}

// The list is as tall as its rows: the page around it scrolls.
void RowList::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

// --- RowWidget ---

RowWidget::RowWidget(Row row, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , row_(std::move(row))
    , trailing_(trailing) {
    setObjectName(QStringLiteral("row"));
    setAccessibleName(row_.title);
    setAccessibleDescription(_description(row_));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, RowMetrics::paddingX, 8);
    layout->addStretch(1);
    if (trailing_)
        layout->addWidget(trailing_, 0, Qt::AlignVCenter);
}

RowWidget::RowWidget(Parts parts, const RowSpacing& spacing, QWidget* parent)
    : QWidget(parent)
    , trailing_(parts.trailing) {
    setObjectName(QStringLiteral("row"));
    nameByItsTexts(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(spacing.inset, spacing.vertical, spacing.inset, spacing.vertical);
    layout->setSpacing(spacing.gap);
    if (parts.leading)
        layout->addWidget(parts.leading, 0, Qt::AlignVCenter);
    // Title and subtitle sit together in the middle of the row, as in painted rows.
    middle_ = new QWidget(this);
    auto* texts = new QVBoxLayout(middle_);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(spacing.lineGap);
    if (!spacing.spreadLines)
        texts->addStretch(1);
    if (parts.title)
        texts->addWidget(parts.title);
    if (parts.subtitle)
        texts->addWidget(parts.subtitle);
    if (!spacing.spreadLines)
        texts->addStretch(1);
    layout->addWidget(middle_, 1);
    if (trailing_)
        layout->addWidget(trailing_, 0, Qt::AlignVCenter);
    if (spacing.lineHeights)
        setMinimumHeight(RowMetrics::heightFor(parts.subtitle ? 1 : 0));
}

RowWidget* RowWidget::inPanel(QWidget* leading, const QString& title, const QString& subtitle,
                              QWidget* trailing, const RowSpacing& spacing, QWidget* parent) {
    auto* titleLabel = new ElidedLabel(title, Brand::body(14.5, QFont::DemiBold), Brand::text);
    titleLabel->setObjectName(QStringLiteral("row-title"));
    ElidedLabel* line = nullptr;
    if (!subtitle.isEmpty()) {
        line = new ElidedLabel(subtitle, Brand::body(13), Brand::muted);
        line->setObjectName(QStringLiteral("row-subtitle"));
    }
    return new RowWidget({leading, titleLabel, line, trailing}, spacing, parent);
}

QLabel* RowWidget::titleLabel(const QString& text) {
    auto* label = textLabel(text, TextRole::title);
    label->setObjectName(QStringLiteral("row-title"));
    return label;
}

QLabel* RowWidget::subtitleLabel(const QString& text) {
    auto* label = textLabel(text, TextRole::subtitle);
    label->setObjectName(QStringLiteral("row-subtitle"));
    label->setWordWrap(true);
    return label;
}

void RowWidget::setRow(Row row) {
    row_ = std::move(row);
    setAccessibleName(row_.title);
    setAccessibleDescription(_description(row_));
    updateGeometry();
    update();
}

void RowWidget::setClickable(bool clickable) {
    if (clickable)
        AccessibleRole::give(this, QAccessible::Button);
    clickable_ = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, clickable);
}

QSize RowWidget::sizeHint() const {
    if (!_painted())
        return QWidget::sizeHint();
    int height = RowMetrics::heightFor(int(_lines(row_.subtitles).size()));
    // With no subtitles and a trailing widget 60 high, the row is max(56, 60 + 16) = 76.
    if (trailing_)
        height = std::max(height, trailing_->sizeHint().height() + 16);
    return {320, height};
}

QStringList RowWidget::paintedTexts() const {
    return _painted() ? rowTexts(row_) : QStringList();
}

// Shaded under the pointer, and while it holds the focus from the keyboard:
// a row that was clicked keeps the focus but not the shade once the pointer
// has gone.
bool RowWidget::isShaded() const {
    return clickable_ && (hover_ || (hasFocus() && FocusRing::isShownOn(this)));
}

void RowWidget::setInset(int inset) {
    if (!_painted())
        return;
    inset_ = inset;
    QMargins margins = layout()->contentsMargins();
    margins.setRight(inset);
    layout()->setContentsMargins(margins);
    update();
}

// Where the painted row goes: paintRow keeps RowMetrics::paddingX at both
// sides, so the inset moves the area; a trailing widget takes its end.
QRect RowWidget::_paintedArea() const {
    const int shift = inset_ - RowMetrics::paddingX;
    QRect area = rect().adjusted(shift, 0, -shift, 0);
    if (trailing_ && !trailing_->isHidden())
        area.setRight(trailing_->geometry().left() - RowMetrics::trailingGap + RowMetrics::paddingX - 1);
    return area;
}

QString RowWidget::cutTextsTip() const {
    return _painted() ? rowToolTip(_paintedArea(), row_) : QString();
}

void RowWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (isShaded())
        p.fillRect(rect(), Brand::background);
    if (!_painted())
        return;
    paintRow(&p, _paintedArea(), row_);
}

// A painted row whose texts are cut short shows them whole on hover, unless
// the page gave the row a tooltip of its own.
bool RowWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString tip = cutTextsTip();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void RowWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the row is not a click.
    if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Whoever listens may replace the page this row is on: nothing runs after.
        emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void RowWidget::keyPressEvent(QKeyEvent* event) {
    if (clickable_ &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RowWidget::enterEvent(QEnterEvent* event) {
    hover_ = true;
    _pointer()->start();
    update();
    QWidget::enterEvent(event);
}

void RowWidget::leaveEvent(QEvent* event) {
    hover_ = false;
    _pointer()->stop();
    update();
    QWidget::leaveEvent(event);
}

// Made when the pointer first comes: a page scrolled under a still pointer
// takes the shade away with it.
PointerWatch* RowWidget::_pointer() {
    if (!pointer_)
        pointer_ = new PointerWatch(this, [this] {
            if (hover_ && !pointer_->isOver()) {
                hover_ = false;
                update();
            }
        });
    return pointer_;
}

// No flag is kept for focus: paintEvent asks hasFocus(), so a repaint is enough.
void RowWidget::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void RowWidget::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

// --- PanelRowDelegate ---

// A row of widgets of one shape (with or without a subtitle, a pill or a text
// at the right), kept hidden and given each painted row's texts.
class PanelRowDelegate::Drawn {
public:
    Drawn(QWidget* leading, bool subtitle, bool pill, const RowSpacing& spacing)
        : subtitle_(subtitle)
        , pill_(pill) {
        QWidget* trailing = nullptr;
        if (pill)
            trailing = pillWidget_ = new Pill(QStringLiteral("-"), Tone::neutral);
        else
            trailing = textWidget_ = textLabel(QStringLiteral("-"), Brand::body(12.5), Brand::muted, false);
        row_.reset(RowWidget::inPanel(leading, QStringLiteral("-"),
                                      subtitle ? QStringLiteral("-") : QString(), trailing, spacing));
        row_->ensurePolished();
        for (auto* part : row_->findChildren<QWidget*>())
            part->ensurePolished();
        title_ = row_->findChild<ElidedLabel*>(QStringLiteral("row-title"));
        line_ = row_->findChild<ElidedLabel*>(QStringLiteral("row-subtitle"));
    }

    bool fits(const Row& row) const { return subtitle_ == _hasSubtitle(row) && pill_ == _hasPill(row); }
    static bool _hasSubtitle(const Row& row) { return !row.subtitles.value(0).isEmpty(); }
    static bool _hasPill(const Row& row) { return !row.pillLabel.isEmpty() || row.trailingText.isEmpty(); }

    RowWidget* at(const Row& row, const QSize& size) {
        title_->setText(row.title);
        if (line_)
            line_->setText(row.subtitles.value(0));
        if (pillWidget_) {
            pillWidget_->setLabel(row.pillLabel);
            pillWidget_->setTone(row.pillTone);
            pillWidget_->setVisible(!row.pillLabel.isEmpty());
        } else {
            if (auto* elided = qobject_cast<ElidedLabel*>(textWidget_))
                elided->setText(row.trailingText);
            else
                textWidget_->setText(row.trailingText);
        }
        if (size.isValid() && row_->size() != size)
            row_->resize(size);
        // Never shown, so laid out by hand, the row's layout first, then those of its parts.
        row_->layout()->activate();
        for (auto* part : row_->findChildren<QWidget*>())
            if (part->layout())
                part->layout()->activate();
        return row_.get();
    }

    // Paints the row's parts (each of which draws itself, shown or not) at `at`.
    void paint(QPainter* painter, const QPoint& at, const QColor& ground) const {
        for (auto* part : row_->findChildren<QWidget*>()) {
            // Every part of a row never shown counts as hidden: only those hidden on
            // purpose (a pill without a label) are left out.
            const bool hidden = part->testAttribute(Qt::WA_WState_ExplicitShowHide) && part->isHidden();
            if (hidden || !part->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
                continue;
            // Through a picture of its own: rendered straight into a painter that
            // is painting a list, a part is cut away by the list's own clip.
            const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
            QPixmap picture(part->size() * ratio);
            picture.setDevicePixelRatio(ratio);
            // On the row's own ground, so that the text is smoothed against it as on a page.
            picture.fill(ground);
            part->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
            painter->drawPixmap(at + part->mapTo(row_.get(), QPoint()), picture);
        }
    }
    int height() const { return row_->sizeHint().height(); }
    // In reading order, as of the row of widgets: the title, what sits at the
    // right (level with the middle of the row, above the subtitle), the subtitle.
    QStringList texts() const {
        QStringList texts{title_->text()};
        if (pillWidget_ && !pillWidget_->text().isEmpty())
            texts << pillWidget_->text();
        if (textWidget_ && !textWidget_->text().isEmpty())
            texts << textWidget_->text();
        if (line_ && !line_->text().isEmpty())
            texts << line_->text();
        texts.removeAll(QString());
        return texts;
    }

private:
    std::unique_ptr<RowWidget> row_;
    ElidedLabel* title_ = nullptr;
    ElidedLabel* line_ = nullptr;
    Pill* pillWidget_ = nullptr;
    QLabel* textWidget_ = nullptr;
    bool subtitle_;
    bool pill_;
};

PanelRowDelegate::PanelRowDelegate(std::function<QWidget*()> leading, const RowSpacing& spacing,
                                   QObject* parent)
    : RowDelegate(parent)
    , leading_(std::move(leading))
    , spacing_(spacing) {}

PanelRowDelegate::~PanelRowDelegate() = default;

PanelRowDelegate::Drawn& PanelRowDelegate::_drawn(const Row& row) const {
    for (const auto& drawn : drawn_)
        if (drawn->fits(row))
            return *drawn;
    drawn_.push_back(
        std::make_unique<Drawn>(leading_(), Drawn::_hasSubtitle(row), Drawn::_hasPill(row), spacing_));
    return *drawn_.back();
}

void PanelRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const auto* list = qobject_cast<const RowList*>(option.widget);
    const bool shaded = list && list->isClickable() && (option.state & QStyle::State_MouseOver);
    const QColor ground = shaded ? Brand::background : Brand::surface; // the panel's white
    painter->fillRect(option.rect, ground);
    const Row row = rowFor(index);
    Drawn& drawn = _drawn(row);
    drawn.at(row, option.rect.size());
    drawn.paint(painter, option.rect.topLeft(), ground);
}

QSize PanelRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const Row row = rowFor(index);
    return {200, _drawn(row).height()};
}

QStringList PanelRowDelegate::paintedTexts(const QModelIndex& index) const {
    const Row row = rowFor(index);
    _drawn(row).at(row, QSize());
    return _drawn(row).texts();
}

// A row whose title or subtitle is cut short shows them whole on hover.
bool PanelRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return RowDelegate::helpEvent(event, view, option, index);
    const Row row = rowFor(index);
    RowWidget* drawn = _drawn(row).at(row, option.rect.size());
    QStringList cut;
    for (auto* label : drawn->findChildren<ElidedLabel*>())
        if (label->isVisibleTo(drawn) && label->shownLines().value(0) != label->text())
            cut << label->text();
    if (cut.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), cut.join(u'\n'), view->viewport(), option.rect);
    return true;
}

QWidget* rowColumn(const QList<QWidget*>& rows, int gapBelow, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, gapBelow);
    layout->setSpacing(0);
    for (QWidget* row : rows)
        layout->addWidget(row);
    return column;
}
