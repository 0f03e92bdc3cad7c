#include "ui/row_list.h"
#include "ui/accessible_role.h"
#include "ui/spoken_name.h"

#include "ui/elided_label.h"
#include "ui/focus_ring.h"
#include "ui/long_text.h"
#include "ui/pointer_watch.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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

QStringList _lines(const QStringList& subtitles) {
    QStringList lines;
    for (const QString& line : subtitles)
        if (!line.isEmpty())
            lines.append(line);
    return lines;
}

} // namespace

Row rowAt(const QModelIndex& index) {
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
    return row;
}

// --- RowModel ---

RowModel::RowModel(QObject* parent)
    : QAbstractListModel(parent) {}

void RowModel::setRows(QList<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void RowModel::append(const QList<Row>& rows) {
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size() - 1));
    rows_.append(rows);
    endInsertRows();
}

void RowModel::replace(int index, Row row) {
    if (index < 0 || index >= rows_.size())
        return;
    rows_[index] = std::move(row);
    emit dataChanged(this->index(index), this->index(index));
}

namespace {

// What a screen reader says after a row's title: its subtitles and pill.
QString _description(const Row& row) {
    QStringList parts = row.subtitles;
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

TextArea _textArea(const QRect& rect, const Row& row) {
    using namespace RowMetrics;
    int left = rect.left() + paddingX;
    int right = rect.right() + 1 - paddingX;
    if (!row.icon.isEmpty())
        left += iconSize + iconGap;
    if (!row.trailingIcon.isEmpty())
        right -= trailingIconSize + trailingGap;
    if (!row.pillLabel.isEmpty())
        right -= Pill::sizeFor(row.pillLabel).width() + trailingGap;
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
    if (!row.pillLabel.isEmpty()) {
        const QSize size = Pill::sizeFor(row.pillLabel);
        Pill::paint(painter, QPoint(right - size.width(), centerY - size.height() / 2), row.pillLabel,
                    row.pillTone);
        right -= size.width() + trailingGap;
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
    if (!row.pillLabel.isEmpty())
        texts.append(row.pillLabel);
    return texts;
}

// --- RowDelegate ---

RowDelegate::RowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    const auto* list = qobject_cast<const RowList*>(option.widget);
    if (list && list->isClickable() && (option.state & QStyle::State_MouseOver))
        painter->fillRect(option.rect, Brand::background);
    paintRow(painter, option.rect, rowFor(index));
    // A divider between rows: none below the last.
    if (index.row() < index.model()->rowCount(index.parent()) - 1)
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                          Brand::line);
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return {200, RowMetrics::heightFor(int(_lines(rowFor(index).subtitles).size()))};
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
    // Clear and borderless by the app's style sheet: a sheet of each list's own
    // is built anew for every list and again whenever it is moved to a parent,
    // which made a page of many lists slow to show.
    viewport()->setAutoFillBackground(false);

    QAbstractItemModel* m = this->model();
    connect(m, &QAbstractItemModel::modelReset, this, [this] { _contentChanged(); });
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

void RowList::setClickable(bool clickable) {
    clickable_ = clickable;
    viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
}

QSize RowList::sizeHint() const {
    if (height_ < 0) {
        const QStyleOptionViewItem option;
        int total = 0;
        const int rows = model()->rowCount();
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
    height_ = -1;
    updateGeometry();
    viewport()->update();
}

void RowList::keyPressEvent(QKeyEvent* event) {
    if (clickable_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        emit rowActivated(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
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

void RowWidget::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void RowWidget::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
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
