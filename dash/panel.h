#pragma once
// Titled panels, the two-column split and the note shown for empty lists.

#include "dash/card.h"
#include "dash/layouts.h"
#include "ui/theme.h"

#include <QList>
#include <QWidget>

class QLabel;

// A card with an upper-case title, an optional subtitle and action, and a body.
// A padded body sits 22 pixels in from the sides; an unpadded one (lists whose
// rows bring their own margins) runs edge to edge.
class Panel : public DashKit::Card {
    Q_OBJECT
public:
    Panel(const QString& title, const QString& subtitle, QWidget* child, QWidget* action = nullptr,
          bool padded = true, QWidget* parent = nullptr);

    QWidget* body() const { return child_; }
    bool padded() const { return padded_; }

private:
    QWidget* child_;
    bool padded_;
};

// Children side by side from `breakAt` pixels wide, sharing the width by
// `flex` (1 each when empty), aligned at the top; stacked below that width.
class Cols : public QWidget {
    Q_OBJECT
public:
    explicit Cols(const QList<QWidget*>& children, const QList<int>& flex = {},
                  int breakAt = DashGeometry::colsBreakAt, QWidget* parent = nullptr);
    bool sideBySide() const;

private:
    int breakAt_;
};

// A muted, centred note with an icon, for a list with nothing in it.
class EmptyNote : public QWidget {
    Q_OBJECT
public:
    EmptyNote(const QString& text, const QString& icon, QWidget* parent = nullptr,
              Brand::IconStyle style = Brand::IconStyle::filled);
};
