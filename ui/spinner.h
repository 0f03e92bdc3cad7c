/*
 * Keeps its own timer and redraws itself while shown, so a caller only places it and shows or
 * hides it.
 */
#pragma once
// An indeterminate circular progress indicator in the brand blue.

#include <QTimer>
#include <QWidget>

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter = 36, qreal strokeWidth = 4, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int diameter_;
    qreal stroke_;
    // Runs from 0 to 3591 in steps of 9; painting multiplies it by 4 to get degrees.
    int angle_ = 0;
    QTimer timer_;
};
