#pragma once
// The one label that cuts its text with an ellipsis when it has too little room:
// on one line (a figure, a name in a narrow column, the console's label) or on
// at most a few lines (an alert's text under its title). text() keeps the whole
// text, which is also the tooltip while it is cut short.

#include "ui/painted_text.h"

#include <QColor>
#include <QLabel>

class ElidedLabel : public QLabel, public PaintsText {
    Q_OBJECT
public:
    // Text in the palette's colour, in the widget's font.
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    // Hides QLabel::setText so that the tooltip follows the text.
    void setText(const QString& text);
    // At most `lines` lines, the last one cut; 1 (the default) keeps the text on one line.
    void setMaxLines(int lines);
    int maxLines() const { return maxLines_; }

    // The lines as they are shown at `width` (the present width by default).
    QStringList shownLines(int width = -1) const;
    // The text as it is shown at the present width.
    QString shownText() const { return shownLines().join(u'\n'); }

    QStringList paintedTexts() const override { return {text()}; }
    bool hasHeightForWidth() const override { return maxLines_ > 1; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _syncToolTip();

    QColor colour_; // invalid: the palette's text colour
    int maxLines_ = 1;
};
