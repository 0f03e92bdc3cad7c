#pragma once
// The flat white card under figure cards and panels: a thin border, rounded
// corners, and its content clipped to those corners.

#include <QColor>
#include <QWidget>

namespace DashKit {

class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

    // A translucent wash over the card (hover, pressed); invalid for none.
    void setWash(const QColor& wash);
    QColor wash() const { return wash_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void _cornersUnderTheRing();
    class Corners;
    Corners* corners_ = nullptr;
    QColor wash_;
};

} // namespace DashKit
