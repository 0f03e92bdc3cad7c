#pragma once
// A drop-down with its arrow drawn from the icon font: the theme draws none,
// and without one the list reads as a field.

#include <QComboBox>

class DropDown : public QComboBox {
    Q_OBJECT
public:
    // The arrow is `glyph` pixels, with `inset` pixels of the box to its right.
    explicit DropDown(int glyph = 22, int inset = 15, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int glyph_;
    int inset_;
};
