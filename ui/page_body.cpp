/*
 * Centres a page's children in one column of limited width inside a refresh area. The area shows
 * the holder widget, the holder's capped layout places the column widget, and the column's
 * vertical layout stacks the children. That stack ends in a stretch added before the first child,
 * which takes up spare height; insertions are placed relative to it, so it has to stay the last
 * item.
 */
#include "ui/page_body.h"

#include "ui/freed_memory.h"

#include <QLayout>
#include <QVBoxLayout>

namespace {

// Holds one item: centred, as wide as the space allows up to a cap, as tall as
// the space it is given.
class CappedColumnLayout : public QLayout {
public:
    CappedColumnLayout(QWidget* parent, int cap)
        : QLayout(parent)
        , cap_(cap) {}
    ~CappedColumnLayout() override { delete item_; }

    void addItem(QLayoutItem* item) override {
        // The layout owns its single item, so a second one replaces the first; deleting a widget's
        // item leaves the widget itself alive.
        delete item_;
        item_ = item;
    }
    int count() const override { return item_ ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? item_ : nullptr; }
    QLayoutItem* takeAt(int index) override {
        if (index != 0)
            return nullptr;
        // The caller now owns the item; clearing item_ keeps the destructor from deleting it
        // again.
        return std::exchange(item_, nullptr);
    }

    QSize sizeHint() const override { return _withMargins(item_ ? item_->sizeHint() : QSize()); }
    QSize minimumSize() const override { return _withMargins(item_ ? item_->minimumSize() : QSize()); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    bool hasHeightForWidth() const override { return item_ && item_->hasHeightForWidth(); }
    int heightForWidth(int width) const override {
        const QMargins m = contentsMargins();
        return item_->heightForWidth(_inner(width - m.left() - m.right())) + m.top() + m.bottom();
    }

    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        if (!item_)
            return;
        const QRect inner = rect.marginsRemoved(contentsMargins());
        const int width = _inner(inner.width());
        // With a cap of 720 and side margins of 28, a rect 1000 wide from 0 leaves 944: the item
        // gets 720 and starts at 28 + 112 = 140.
        item_->setGeometry(
            QRect(inner.left() + (inner.width() - width) / 2, inner.top(), width, inner.height()));
    }

private:
    int _inner(int available) const { return std::max(0, std::min(available, cap_)); }
    QSize _withMargins(QSize size) const {
        const QMargins m = contentsMargins();
        // The cap applies before the margins: under a cap of 720 with side margins of 28, an item
        // 900 wide reports 776.
        return QSize(std::min(size.width(), cap_) + m.left() + m.right(),
                     size.height() + m.top() + m.bottom());
    }

    QLayoutItem* item_ = nullptr;
    int cap_;
};

} // namespace

PageBody::PageBody(qreal maxWidth, Refresh onRefresh, QWidget* parent)
    : PageBody({}, maxWidth, std::move(onRefresh), parent) {}

// A page going: what it held goes back to the system.
PageBody::~PageBody() {
    // The child widgets still exist at this call; QWidget's destructor deletes them after this
    // body ends.
    FreedMemory::returnSoon();
}

PageBody::PageBody(const QList<QWidget*>& children, qreal maxWidth, Refresh onRefresh, QWidget* parent)
    : QWidget(parent)
    , area_(new RefreshArea(this))
    , maxWidth_(maxWidth) {
    setObjectName(QStringLiteral("page-body"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area_);

    columnHolder_ = new QWidget;
    columnHolder_->setObjectName(QStringLiteral("page-holder"));
    auto* capped = new CappedColumnLayout(columnHolder_, qRound(maxWidth));
    capped->setContentsMargins(28, 24, 28, 40);
    auto* column = new QWidget(columnHolder_);
    column->setObjectName(QStringLiteral("page-column"));
    capped->addWidget(column);
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addStretch(1);
    area_->setWidget(columnHolder_);

    for (QWidget* child : children)
        add(child);
    area_->setOnRefresh(std::move(onRefresh));
}

void PageBody::add(QWidget* child, Qt::Alignment alignment) {
    column_->insertWidget(column_->count() - 1, child, 0, alignment);
}

void PageBody::addSpacing(int pixels) {
    column_->insertSpacing(column_->count() - 1, pixels);
}

void PageBody::insert(int index, QWidget* child) {
    // Spacings count as positions too. With three children and the stretch, index 9 becomes 3,
    // just after the last child, and -2 becomes 0.
    index = std::clamp(index, 0, column_->count() - 1); // the closing stretch stays last
    column_->insertWidget(index, child);
}
