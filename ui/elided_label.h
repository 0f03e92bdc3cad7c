#pragma once
// The one label that draws its own text: at the font's exact size (12.5 px is
// 12.5, see ExactFont), cut with an ellipsis when it has too little room, on
// one line (a figure, a name in a narrow column, the console's label) or on
// several (an alert's text under its title). text() keeps the whole text, which
// is also the tooltip while it is cut short.

#include "ui/exact_font.h"
#include "ui/painted_text.h"

#include <QColor>
#include <QLabel>

#include <optional>
#include <utility>

class ElidedLabel : public QLabel, public PaintsText {
    Q_OBJECT
public:
    // Text in the palette's colour, in the widget's font.
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(const QString& text, const ExactFont& font, const QColor& colour, QWidget* parent = nullptr);

    // Hides QLabel::setText so that the tooltip follows the text.
    void setText(const QString& text);
    // Hides QWidget::setFont, which holds whole pixel sizes only.
    void setFont(const ExactFont& font);
    // The widget's font at the exact size it was given.
    ExactFont exactFont() const;
    // At most `lines` lines, the last one cut; 1 (the default) keeps the text on
    // one line, 0 wraps it on as many lines as it takes.
    void setMaxLines(int lines);
    int maxLines() const { return maxLines_; }
    // Whether a layout may give it less room than its text takes (the default);
    // when not, it asks for room for the whole text as Qt's own label does (and
    // for the widest word when it wraps).
    void setShrinks(bool shrinks);

    // The lines as they are shown at `width` (the present width by default).
    QStringList shownLines(int width = -1) const;
    // The text as it is shown at the present width.
    QString shownText() const { return shownLines().join(u'\n'); }

    QStringList paintedTexts() const override { return {text()}; }
    bool hasHeightForWidth() const override { return maxLines_ != 1; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What was measured for the present text, font and line limit: layouts
    // ask for the same widths again and again while a page is built and
    // shown, and each answer shapes the whole text.
    struct Measured {
        QString text;
        QList<std::pair<int, QStringList>> lines; // by width, the latest last
        std::optional<QSize> hint;
        std::optional<QSize> minimumHint;
    };
    Measured& _measured() const;
    void _forgetMeasures();
    QStringList _linesAt(int width) const;
    QSize _sizeHint() const;
    QSize _minimumSizeHint() const;
    QSize _kept(std::optional<QSize>& kept, QSize (ElidedLabel::*measure)() const) const;

    void _syncToolTip();
    QRect _textArea() const;
    QSize _margins() const;

    QColor colour_;       // invalid: the palette's text colour
    qreal exactSize_ = 0; // 0: the widget font's own size
    int maxLines_ = 1;
    bool shrinks_ = true;
    mutable Measured measured_;
};
