#pragma once
// A row of period chips ("Today", "7D", "30D"): the chosen one filled in brand
// red. The chips keep no choice of their own: a click reports the key and the
// page passes the new choice back with setSelected.

#include <QAbstractButton>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include "ui/painted_text.h"

#include <functional>

// "Today" for "today", the key in upper case otherwise ("7d" reads "7D").
QString rangeLabel(const QString& key);

class RangeChip : public QAbstractButton, public PaintsText {
    Q_OBJECT
public:
    RangeChip(const QString& key, bool selected, QWidget* parent = nullptr);

    QString key() const { return key_; }
    bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);
    // The fill as painted now; it moves over 200 ms after a change.
    QColor fill() const;
    QColor textColour() const;
    QColor border() const;

    QStringList paintedTexts() const override { return {text()}; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString key_;
    bool chosen_;
    qreal progress_; // 0 plain, 1 chosen
    QVariantAnimation animation_;
};

class RangeChips : public QWidget {
    Q_OBJECT
public:
    RangeChips(const QStringList& ranges, const QString& selected, std::function<void(QString)> onChanged,
               QWidget* parent = nullptr);

    QString selected() const { return selected_; }
    void setSelected(const QString& key);
    QList<RangeChip*> chips() const { return chips_; }

private:
    QList<RangeChip*> chips_;
    QString selected_;
    std::function<void(QString)> onChanged_;
};
