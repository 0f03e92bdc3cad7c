#pragma once
// Figure cards and their grid.

#include "dash/card.h"
#include "dash/tone.h"
#include "records/shapes.h"
#include "ui/painted_text.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;

// The change of a figure against the period before: a north-east arrow in green
// for "up", a south-east arrow in red for "down", the text alone in grey
// otherwise. Shrinks to fit when given less width than it needs.
class ChangeChip : public QWidget, public PaintsText {
    Q_OBJECT
public:
    ChangeChip(const QString& dir, const QString& text, QWidget* parent = nullptr);

    QString dir() const { return dir_; }
    QString text() const { return text_; }
    QColor colour() const;
    // The Material icon shown before the text, "" for none.
    QString arrow() const;

    QStringList paintedTexts() const override { return {text_}; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString dir_;
    QString text_;
};

// A 40 by 40 rounded box in a tone's background holding an icon in its colour.
class ToneIconBox : public QWidget {
    Q_OBJECT
public:
    ToneIconBox(const QString& icon, const Tone& tone, QWidget* parent = nullptr);
    Tone tone() const { return tone_; }
    QString icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    Tone tone_;
};

// One headline figure: icon box and change, the figure, its label and notes.
// With `onTap` the card is a button (hover and pressed highlight, keyboard);
// without it the card does not react.
class KpiCard : public DashKit::Card {
    Q_OBJECT
public:
    KpiCard(const QString& icon, const Tone& tone, const QString& value, const QString& label,
            const QStringList& notes = {}, const std::optional<FigureChange>& change = std::nullopt,
            std::function<void()> onTap = {}, QWidget* parent = nullptr);

    bool isTappable() const { return bool(onTap_); }
    bool isPressed() const { return pressed_; }
    ElidedLabel* valueLabel() const { return value_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _syncWash();

    std::function<void()> onTap_;
    ElidedLabel* value_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// Figure cards in equal columns: as many 230-pixel columns as fit, at least one
// and at most `maxColumns`, 16 pixels apart across and down.
class KpiGrid : public QWidget {
    Q_OBJECT
public:
    KpiGrid(const QList<QWidget*>& cards, int maxColumns, QWidget* parent = nullptr);
    int maxColumns() const { return maxColumns_; }
    int columns() const;

private:
    int maxColumns_;
};
