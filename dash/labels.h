#pragma once
// Text pieces of the dashboard kit.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include "ui/painted_text.h"

namespace DashText {
// A font with letter spacing in pixels (negative tightens).
QFont spaced(QFont font, qreal letterSpacing);
// A label in `font` and `colour`; `wrap` lets it take several lines.
QLabel* label(const QString& text, const QFont& font, const QColor& colour, bool wrap,
              QWidget* parent = nullptr);
} // namespace DashText

namespace DashKit {

// One line of text that ends in an ellipsis when it does not fit.
class ElidedLabel : public QWidget, public PaintsText {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setAlignment(Qt::Alignment alignment);
    // The text as it is shown at the present width.
    QString shownText() const;

    QStringList paintedTexts() const override { return {text_}; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The whole text as a tooltip while it is cut short.
    void _syncToolTip();

    QString text_;
    QColor colour_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace DashKit
