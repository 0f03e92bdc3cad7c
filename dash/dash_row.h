#pragma once
// The rows of unpadded dashboard panels (work to mark, drafts, recent activity):
// a leading icon, a title with an optional line under it and something at the
// right, 22 pixels in from the panel's sides.

#include "dash/tone.h"

#include <QLabel>
#include <QList>
#include <QWidget>

#include <functional>

class PointerWatch;

class DashRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 22;

    // With `onClick` the row is a button: pointing hand, hover wash, Enter and Space.
    // A compact row has less space above and below.
    DashRow(QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing,
            std::function<void()> onClick = {}, bool compact = false, QWidget* parent = nullptr);

    bool isClickable() const { return bool(onClick_); }
    bool isShaded() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onClick_;
    bool hover_ = false;
    PointerWatch* pointer_;
};

// A round 40-pixel badge in a tone's background holding an icon in its colour.
QLabel* toneBadge(const QString& icon, const Tone& tone, QWidget* parent = nullptr);

// Rows stacked edge to edge, with 8 pixels of space after the last.
QWidget* dashRows(const QList<QWidget*>& rows, QWidget* parent = nullptr);
