#pragma once
// The scrolling body and the greeting header of a dashboard page.

#include "ui/refresh_area.h"

#include <QList>
#include <QWidget>

namespace DashKit {
class ColumnLayout;
}
class QLabel;

// A dashboard's scrolling column: 32 pixels in at the sides, 28 at the top and
// 48 at the bottom, centred and at most 1440 wide, 18 pixels between children.
// With `onRefresh` the pull-down gesture and F5 run it (see RefreshArea).
class DashBody : public RefreshArea {
    Q_OBJECT
public:
    static constexpr int maxWidth = 1440;
    static constexpr int spacing = 18;

    explicit DashBody(const QList<QWidget*>& children = {}, Refresh onRefresh = {},
                      QWidget* parent = nullptr);

    void addChild(QWidget* child);
    // The widget holding the column (what a screenshot of the whole page grabs).
    QWidget* content() const { return widget(); }

protected:
    bool event(QEvent* event) override;

private:
    DashKit::ColumnLayout* column_;
};

// Title and subtitle at the left; the actions at the right edge, or wrapped
// below the titles when the line is too short for both.
class DashHeader : public QWidget {
    Q_OBJECT
public:
    DashHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions = {},
               QWidget* parent = nullptr);

    QWidget* titleBlock() const { return titles_; }
    // The title and subtitle can be selected with the mouse and copied (an
    // account's name and e-mail address).
    void setTextSelectable();
    QWidget* actionsBlock() const { return actions_; }

private:
    QWidget* titles_;
    QWidget* actions_ = nullptr;
};
