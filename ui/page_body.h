#pragma once
// The scrolling column of an ordinary page: margins 28 left, 24 top, 28 right and
// 40 bottom; the children stacked top to bottom, stretched to the column's width,
// centred and never wider than `maxWidth`. With `onRefresh` the page refreshes by
// the pull-down gesture and F5 (see RefreshArea).

#include "ui/refresh_area.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

class PageBody : public QWidget {
    Q_OBJECT
public:
    using Refresh = RefreshArea::Refresh;

    explicit PageBody(qreal maxWidth, Refresh onRefresh = {}, QWidget* parent = nullptr);
    PageBody(const QList<QWidget*>& children, qreal maxWidth, Refresh onRefresh = {},
             QWidget* parent = nullptr);
    ~PageBody() override;

    // Appends a child at the bottom of the column (takes ownership), or space.
    // The column ends in a stretch that keeps the content at the top: add to it
    // through these, never through column() directly.
    void add(QWidget* child, Qt::Alignment alignment = {});
    void addSpacing(int pixels);
    void insert(int index, QWidget* child);
    QVBoxLayout* column() const { return column_; }

    qreal maxWidth() const { return maxWidth_; }
    RefreshArea* scrollArea() const { return area_; }

private:
    RefreshArea* area_;
    QWidget* columnHolder_;
    QVBoxLayout* column_;
    qreal maxWidth_;
};
