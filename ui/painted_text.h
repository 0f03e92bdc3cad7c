#pragma once
// Widgets and item delegates that paint their own text say what they paint, so
// that tests (and the tour's index) can read a page's visible texts.

#include <QModelIndex>
#include <QStringList>

// For a widget that paints text itself (charts, custom tiles): in reading order.
class PaintsText {
public:
    virtual ~PaintsText() = default;
    virtual QStringList paintedTexts() const = 0;
};

// For an item delegate: the texts it paints for one index, in reading order.
class PaintsItemText {
public:
    virtual ~PaintsItemText() = default;
    virtual QStringList paintedTexts(const QModelIndex& index) const = 0;
};
