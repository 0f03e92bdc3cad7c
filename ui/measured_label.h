#pragma once
// Qt's label, measuring its text once for each width: layouts ask a label for
// its sizes many times while a page is built and shown, and Qt's label lays
// the whole text out again for every answer (and forgets its own answers on
// every style change). The answers are Qt's own, kept while the text, the
// font and everything else they depend on stay the same. A wrapped plain text
// is shaped once for all its measures (Qt's label shapes it afresh for each of
// the up to five widths it tries), with Qt's label's own arithmetic.

#include <QLabel>

#include <memory>
#include <optional>
#include <utility>

class QTextLayout;

class MeasuredLabel : public QLabel {
    Q_OBJECT
public:
    explicit MeasuredLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // What the answers depend on.
    struct Inputs {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::PlainText;
        bool wrap = false;
        int margin = 0;
        int indent = 0;
        int frame = 0;
        QMargins contents;
        QSizePolicy policy;
        QSize minimum;
        int maximumWidth = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Inputs&) const = default;
    };
    struct Measured {
        Inputs inputs;
        QList<std::pair<int, int>> heights; // by width, the latest last
        std::optional<QSize> hint;
        std::optional<QSize> minimumHint;
        std::shared_ptr<QTextLayout> shaped; // the plain text, made once
        // The text on one line: its box, and the narrowest width that keeps it
        // there (every wider width gives the same box).
        std::optional<std::pair<qreal, QSize>> oneLine;
    };
    Inputs _inputs() const;
    Measured& _measured() const;
    bool _measuresItself() const;
    QSize _sizeForWidth(int width) const;
    QSize _textBox(int width) const;

    mutable Measured measured_;
};
