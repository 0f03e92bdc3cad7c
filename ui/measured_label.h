#pragma once
// Qt's label, measuring its text once for each width: layouts ask a label for
// its sizes many times while a page is built and shown, and Qt's label lays
// the whole text out again for every answer (and forgets its own answers on
// every style change). The answers are Qt's own, kept while the text, the
// font and everything else they depend on stay the same. A wrapped plain text
// is shaped once for all its measures (Qt's label shapes it afresh for each of
// the up to five widths it tries), with Qt's label's own arithmetic.
//
// A long plain text (from LongText::kLongChars characters) is also drawn from
// that one layout, only the lines in view (Qt's label lays the whole text out
// again for every paint); on one line it is elided at the label's width, with
// the whole text as its tooltip. A selectable text is drawn by Qt's label,
// which keeps its own layout for each width.

#include <QLabel>

#include <memory>
#include <optional>
#include <utility>

class QTextDocument;
class QTextLayout;

class MeasuredLabel : public QLabel {
    Q_OBJECT
public:
    explicit MeasuredLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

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
        std::optional<std::pair<int, QSize>> laidOut;  // the width `shaped` is laid out at, and its box
        std::optional<std::pair<int, QString>> elided; // a long text on one line: by width
    };
    Inputs _inputs() const;
    Measured& _measured() const;
    bool _measuresItself() const;
    QSize _sizeForWidth(int width) const;
    QSize _textBox(int width) const;
    QSize _layOut(int width) const;
    int _textWidth(int labelWidth) const;
    bool _drawsItself() const;
    bool _isLongLine() const;
    bool _isLongBody() const;
    QSize _longBodyHint(int labelWidth = -1) const;
    QSize _longBodyMinimum() const;
    void _measureGivenWidth();
    bool _drawsSelectable(QPaintEvent* event);
    QTextDocument* _selectableDocument() const;

    mutable Measured measured_;
};
