/*
 * Collects a document as a list of blocks and turns it into pages on a printer or in a PDF. The
 * add methods append blocks to shared data that is copied before a change when another copy holds
 * it. Painting fixes the margins first, then a composer lays the blocks out for that device and
 * gathers shapes and lines page by page. Drawing follows once the page count is known, since the
 * foot of a page names the total. Paper size comes from the system's settings or from the locale's
 * territory.
 */
#include "documents/printed_document.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cstdint>

#if defined(__GLIBC__)
#include <langinfo.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The theme's colours as they are printed.
const QColor inkColour(0x14, 0x1B, 0x4D);
const QColor textColour(0x23, 0x28, 0x38);
const QColor mutedColour(0x5A, 0x60, 0x75);
const QColor ruleColour(0xDC, 0xE0, 0xEC);
const QColor fillColour(0xF4, 0xF5, 0xFA);
const QColor greenColour(0x12, 0x62, 0x45);
const QColor redColour(0xB4, 0x23, 0x18);
const QColor warnColour(0xB9, 0x40, 0x0A);
const QColor blueColour(0x1D, 0x47, 0xB0);

// In millimetres: room for most printers' unprintable edges and for binding.
const QMarginsF pageMargins(18, 14, 18, 14);

// Heights of the band at the top of each page and of the foot, in points.
constexpr qreal logoPoints = 22;
constexpr qreal headerPoints = logoPoints + 16;
// Split up in _paintPage: 8 points of air, a rule, and a 12 point box for the text that starts 10
// points below the body, which makes 22.
constexpr qreal footPoints = 22;

enum class Kind { title, subtitle, heading, text, facts, table, option, space };

} // namespace

// One entry of the document. `kind` decides which of the other fields are read: `style` for text,
// `table` for facts and tables, `marker` for options, `points` for spaces.
struct PrintedBlock {
    Kind kind = Kind::text;
    QString text;
    PrintedDocument::Style style = PrintedDocument::Style::body;
    PrintedTable table;
    PrintedMarker marker = PrintedMarker::other;
    qreal points = 0;
};

// What copies of a document share through d_. Changes go through _edit, so that a copy does not
// see what is added to another.
struct PrintedDocument::Data {
    QString name;
    QString school;
    QString bodyFamily = u"Inter"_s;
    QString headingFamily = u"Plus Jakarta Sans"_s;
    QImage logo;
    QList<PrintedBlock> blocks;
};

namespace {

// Text laid out in lines, in the device's pixels: where each line is and how
// far the text reaches below it.
using Layout = std::shared_ptr<QTextLayout>;

qreal _lineBottom(const QTextLayout& layout, int i) {
    if (i + 1 < layout.lineCount())
        return layout.lineAt(i + 1).y();
    return layout.lineAt(i).y() + layout.lineAt(i).height();
}

qreal _height(const QTextLayout& layout) {
    return layout.lineCount() == 0 ? 0 : _lineBottom(layout, layout.lineCount() - 1);
}

// Line breaks in the text are kept; everything else is the text as it is,
// never read as markup.
QString _plain(QString text) {
    // Must come before the lone "\r" is replaced, or a Windows line end would turn into two
    // breaks.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    // QTextLayout breaks a line at U+2028 and not at "\n", so without this the breaks would be
    // lost.
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\t', u' ');
    return text;
}

// Lays text out in lines of `width`, the first at y = 0, each next one lower by the line's height
// times `spacing`. `device` sets the resolution the font is measured at, so the layout fits that
// device alone.
Layout _lay(const QString& text, const QFont& font, qreal width, Qt::Alignment align, QPaintDevice* device,
            qreal spacing = 1.15) {
    auto layout = std::make_shared<QTextLayout>(_plain(text), font, device);
    QTextOption option(align);
    // Breaks inside a word when the word alone is wider than the line, so that a long address or
    // number stays within its column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    // Keeps the shaped text after endLayout: the lines are drawn later, when all pages have been
    // composed.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() * spacing;
    }
    layout->endLayout();
    return layout;
}

// Lines [first, first + count) of a layout, the first one's top at `at`.
struct PlacedLines {
    // Shared, because a paragraph that runs over several pages has an entry on each of them, all
    // pointing at the same layout.
    Layout layout;
    int first = 0;
    int count = 0;
    QPointF at;
    QColor colour;
};

// Something drawn without text. Rules and fills are painted as plain rectangles, the other kinds
// as round option markers.
struct Shape {
    enum class Kind { rule, fill, right, wrong, other };
    Kind kind;
    QRectF rect; // a rule's is its line, as a thin rectangle
    QColor colour;
};

// What one page's body holds, in the device's pixels. Shapes are painted before lines, in the
// order they were added, so a row's fill lies under its text.
struct Page {
    QList<Shape> shapes;
    QList<PlacedLines> lines;
};

// One row of a table: each cell's text laid out in its column.
struct RowLayout {
    struct Cell {
        Layout layout;
        // Where the text starts, counted from the body's left edge, with the cell's padding
        // already in it.
        qreal x = 0;
        QColor colour;
    };
    QList<Cell> cells;
    qreal height = 0;
    bool strong = false;
};

// Puts the blocks on pages: page furniture is left to the painter, this fills
// the body of each page between the header and the foot.
class Composer {
public:
    // Does all the layout at once; afterwards the pages are just read. A point is the device's dpi
    // / 72 pixels: at 1200 dpi, 16.67 pixels. The header's 38 and the foot's 22 points come off
    // the height of `area`, which is the printable part of the paper.
    Composer(const PrintedDocument::Data& data, QPaintDevice* device, QSizeF area)
        : data_(data)
        , device_(device)
        , pt_(device->logicalDpiY() / 72.0)
        , body_(0, headerPoints * pt_, area.width(), area.height() - (headerPoints + footPoints) * pt_) {
        // _page() takes the last page, so there must be one before the first block. An empty
        // document thus still prints one page with its header and foot.
        pages_.append(Page{});
        for (int i = 0; i < data.blocks.size(); ++i)
            _place(data.blocks.at(i), i + 1 < data.blocks.size() ? &data.blocks.at(i + 1) : nullptr);
    }

    const QList<Page>& pages() const { return pages_; }
    qreal pt() const { return pt_; }
    QRectF body() const { return body_; }

    // Used for layout here and for the header and foot in _paintPage, so both take the families
    // from the same data.
    QFont font(bool heading, qreal points, QFont::Weight weight = QFont::Normal, bool struck = false) const {
        QFont f(heading ? data_.headingFamily : data_.bodyFamily);
        f.setPointSizeF(points);
        f.setWeight(weight);
        f.setStrikeOut(struck);
        f.setHintingPreference(QFont::PreferNoHinting);
        // Inter's contextual forms (a colon raised between digits, a hyphen
        // between capitals) are glyphs no character maps to: the PDF's text
        // would lose them, and "INV-2027" could not be found or copied. Without
        // shaping, every glyph is its character's own.
        f.setStyleStrategy(QFont::PreferNoShaping);
        return f;
    }

private:
    Page& _page() { return pages_.last(); }
    qreal _room() const { return body_.height() - y_; }
    void _newPage() {
        pages_.append(Page{});
        y_ = 0;
    }
    // Space between blocks; none at the top of a page.
    void _space(qreal points) {
        // Stops at the bottom of the body, so a gap that does not fit is cut short and the next
        // block starts a new page, where the gap is dropped.
        if (y_ > 0)
            y_ = std::min(y_ + points * pt_, body_.height());
    }
    // Starts a new page unless `height` fits in what is left of this one.
    void _keep(qreal height) {
        // On an untouched page a new one would give no more room and leave a blank page behind,
        // hence the test of y_.
        if (y_ > 0 && height > _room())
            _newPage();
    }

    // A paragraph, broken between its lines where the page ends.
    void _paragraph(const Layout& layout, qreal x, const QColor& colour) {
        // Takes as many lines as fit, places them as one piece, and goes on with the rest on a new
        // page. With 50 pixels left and lines ending at 20, 40 and 60, the first two are placed;
        // the third is then measured from its own top, 60 - 40 = 20, at the top of the next page.
        const int n = layout->lineCount();
        int i = 0;
        while (i < n) {
            const qreal top = layout->lineAt(i).y();
            int j = i;
            // Half a pixel of tolerance, so that rounding does not push a line that just fits to
            // the next page.
            while (j < n && _lineBottom(*layout, j) - top <= _room() + 0.5)
                ++j;
            // Not one line fits. On a page already in use, the same line is tried again on a fresh
            // one; `j` must move on when the page is fresh, or the loop would never end.
            if (j == i) {
                if (y_ > 0) {
                    _newPage();
                    continue;
                }
                j = i + 1; // a line taller than the page: it goes on a page of its own
            }
            _page().lines.append({layout, i, j - i, QPointF(x, body_.top() + y_), colour});
            y_ += _lineBottom(*layout, j - 1) - top;
            i = j;
            if (i < n)
                _newPage();
        }
    }

    // The width shrinks by the indent `x`, so the text still ends at the body's right edge.
    void _text(const QString& text, const QFont& font, const QColor& colour, qreal x = 0) {
        _paragraph(_lay(text, font, body_.width() - x, Qt::AlignLeft, device_), x, colour);
    }

    // How much of the block after a heading should stay with it, as an estimate, since that block
    // is not laid out yet: 66 points for a table or facts, 32 for text or an option, none for
    // other kinds or when nothing follows.
    qreal _heightOf(const PrintedBlock* block) const {
        if (!block)
            return 0;
        switch (block->kind) {
        case Kind::table:
        case Kind::facts:
            return 3 * 22 * pt_; // its header and first row, about
        case Kind::text:
        case Kind::option:
            return 2 * 16 * pt_; // its first lines
        default:
            return 0;
        }
    }

    void _place(const PrintedBlock& block, const PrintedBlock* next) {
        using Style = PrintedDocument::Style;
        switch (block.kind) {
        case Kind::title:
            _space(6);
            _text(block.text, font(true, 18, QFont::ExtraBold), inkColour);
            _space(4);
            return;
        case Kind::subtitle:
            _text(block.text, font(false, 10), mutedColour);
            _space(8);
            return;
        case Kind::heading: {
            _space(14);
            const Layout layout =
                _lay(block.text, font(true, 12.5, QFont::Bold), body_.width(), Qt::AlignLeft, device_);
            // Keeps a heading from standing alone at the foot of a page. A heading 15 points high
            // before a table needs 15 + 5 + 66 = 86 points, or it moves to the next page. The gap
            // added above it then goes with the old page, as y_ starts again at 0.
            _keep(_height(*layout) + 5 * pt_ + _heightOf(next));
            _paragraph(layout, 0, inkColour);
            _space(5);
            return;
        }
        case Kind::text: {
            switch (block.style) {
            case Style::body:
                _text(block.text, font(false, 10), textColour);
                break;
            case Style::strong:
                _text(block.text, font(false, 10, QFont::DemiBold), textColour);
                break;
            case Style::muted:
                _text(block.text, font(false, 9), mutedColour);
                break;
            case Style::mark:
                _text(block.text, font(false, 15, QFont::Bold), greenColour);
                break;
            case Style::good:
                _text(block.text, font(false, 10, QFont::Medium), greenColour);
                break;
            }
            _space(6);
            return;
        }
        case Kind::facts: {
            PrintedTable facts = block.table;
            _table(facts, true);
            _space(8);
            return;
        }
        case Kind::table:
            _table(block.table, false);
            _space(10);
            return;
        case Kind::option: {
            const qreal indent = 17 * pt_;
            const Layout layout =
                _lay(block.text, font(false, 10), body_.width() - indent, Qt::AlignLeft, device_);
            // The page must be settled before the marker is added: if _paragraph started a new
            // page for the first line, the marker would stay behind on the old one.
            _keep(_lineBottom(*layout, 0));
            const qreal side = 10 * pt_;
            const qreal middle = layout->lineAt(0).height() / 2;
            const Shape::Kind kind = block.marker == PrintedMarker::right   ? Shape::Kind::right
                                     : block.marker == PrintedMarker::wrong ? Shape::Kind::wrong
                                                                            : Shape::Kind::other;
            const QColor colour = block.marker == PrintedMarker::right   ? greenColour
                                  : block.marker == PrintedMarker::wrong ? redColour
                                                                         : ruleColour;
            // The marker takes 1 to 11 points from the left and the text starts at 17, which
            // leaves 6 points between them.
            _page().shapes.append(
                {kind, QRectF(pt_, body_.top() + y_ + middle - side / 2, side, side), colour});
            _paragraph(layout, indent, textColour);
            _space(4);
            return;
        }
        case Kind::space:
            _space(block.points);
            return;
        }
    }

    // Lays out one cell per column and makes the row as high as its tallest cell plus the padding
    // above and below. `widths`, `fonts` and `colours` need an entry for every column; `struck`
    // holds the indexes of the columns to strike out.
    RowLayout _row(const QStringList& cells, const QList<PrintedColumn>& columns, const QList<qreal>& widths,
                   const QList<QFont>& fonts, const QList<QColor>& colours, const QList<int>& struck,
                   qreal padX, qreal padY) const {
        RowLayout row;
        qreal x = 0;
        qreal tallest = 0;
        for (int c = 0; c < columns.size(); ++c) {
            const PrintedColumn& column = columns.at(c);
            QFont f = fonts.at(c);
            f.setStrikeOut(struck.contains(c));
            // A row with too few cells is filled up with empty ones, and cells beyond the last
            // column are not printed.
            const QString text = c < cells.size() ? cells.at(c) : QString();
            // At least a point wide, as a very narrow column would otherwise be left with zero or
            // a negative width once its padding is taken off.
            const Layout layout = _lay(text, f, std::max(widths.at(c) - 2 * padX, pt_),
                                       column.alignEnd ? Qt::AlignRight : Qt::AlignLeft, device_, 1.1);
            row.cells.append({layout, x + padX, colours.at(c)});
            tallest = std::max(tallest, _height(*layout));
            x += widths.at(c);
        }
        row.height = tallest + 2 * padY;
        return row;
    }

    // Puts a row on the current page without breaking it; the caller has to see first that it
    // fits.
    void _placeRow(const RowLayout& row, qreal padY, bool fill, bool ruleAbove) {
        const qreal top = body_.top() + y_;
        if (fill)
            _page().shapes.append({Shape::Kind::fill, QRectF(0, top, body_.width(), row.height), fillColour});
        if (ruleAbove)
            _page().shapes.append({Shape::Kind::rule, QRectF(0, top, body_.width(), 0.9 * pt_), inkColour});
        for (const RowLayout::Cell& cell : row.cells)
            _page().lines.append(
                {cell.layout, 0, cell.layout->lineCount(), QPointF(cell.x, top + padY), cell.colour});
        y_ += row.height;
        // y_ is already past the row here, so the thin line lies on the row's last half point and
        // does not reach into the next row.
        _page().shapes.append({Shape::Kind::rule,
                               QRectF(0, body_.top() + y_ - 0.5 * pt_, body_.width(), 0.5 * pt_),
                               ruleColour});
    }

    // Shared by tables and facts; facts get tighter rows, larger text and no header. All rows are
    // laid out first, as page breaks depend on their heights.
    void _table(const PrintedTable& table, bool facts) {
        const QList<PrintedColumn>& columns = table.columns;
        if (columns.isEmpty())
            return;
        qreal shares = 0;
        // Shares are relative: 1, 1 and 2 in a body 400 wide give 100, 100 and 200. The floor of
        // 0.01 keeps the sum above zero and a column from getting no width or a negative one.
        for (const PrintedColumn& c : columns)
            shares += std::max(c.share, 0.01);
        QList<qreal> widths;
        for (const PrintedColumn& c : columns)
            widths.append(body_.width() * std::max(c.share, 0.01) / shares);
        const qreal padX = 5 * pt_;
        const qreal padY = (facts ? 3.5 : 5) * pt_;

        QList<QFont> headFonts;
        QList<QColor> headColours;
        QStringList titles;
        for (const PrintedColumn& c : columns) {
            headFonts.append(font(false, 8.5, QFont::DemiBold));
            headColours.append(mutedColour);
            titles.append(c.title);
        }
        const bool header = table.header && !facts;
        const RowLayout head = _row(titles, columns, widths, headFonts, headColours, {}, padX, padY);

        QList<RowLayout> rows;
        for (const PrintedRow& r : table.rows) {
            QList<QFont> fonts;
            QList<QColor> colours;
            for (const PrintedColumn& c : columns) {
                // A strong row is bold in all its columns, and this comes before the medium weight
                // that facts give their values.
                const QFont::Weight weight = r.strong            ? QFont::Bold
                                             : facts && !c.muted ? QFont::Medium
                                                                 : QFont::Normal;
                fonts.append(font(false, facts ? 10 : 9.5, weight));
                // Muted wins over the warning colour, which shows just in the columns aligned to
                // the end.
                colours.append(c.muted ? mutedColour : r.warn && c.alignEnd ? warnColour : textColour);
            }
            RowLayout row = _row(r.cells, columns, widths, fonts, colours, r.struck, padX, padY);
            row.strong = r.strong;
            rows.append(std::move(row));
        }

        const qreal headHeight = header ? head.height : 0;
        const qreal firstHeight = rows.isEmpty() ? 18 * pt_ : rows.first().height;
        // Keeps the header with the first row, so that it does not end a page alone. For a table
        // without rows, 18 points stand for the line of text that takes their place.
        _keep(headHeight + std::min(firstHeight, body_.height() - headHeight));
        if (header)
            _placeRow(head, padY, true, false);
        if (rows.isEmpty()) {
            if (!table.empty.isEmpty()) {
                _space(4);
                _text(table.empty, font(false, 9.5), mutedColour, padX);
            }
            return;
        }
        // The heavy rule goes above the first strong row and not above later ones: when the last
        // two of four rows are strong, it is drawn above the third.
        bool strongSeen = false;
        for (const RowLayout& row : rows) {
            const bool ruleAbove = row.strong && !strongSeen;
            strongSeen = strongSeen || row.strong;
            if (row.height > _room()) {
                // A row that fits under a header on a fresh page moves there whole, with the
                // header repeated. With a body of 700 and a header of 20, a row of 680 moves; one
                // of 690 is broken up by _tallRow, starting on the current page.
                if (row.height + headHeight <= body_.height()) {
                    _newPage();
                    if (header)
                        _placeRow(head, padY, true, false);
                } else {
                    _tallRow(row, padY);
                    continue;
                }
            }
            _placeRow(row, padY, false, ruleAbove);
        }
    }

    // A row taller than a page: its cells one below the other, each broken
    // between its lines, so that nothing of it is lost.
    void _tallRow(const RowLayout& row, qreal padY) {
        for (const RowLayout::Cell& cell : row.cells) {
            // _space takes points and padY is in pixels, hence the division.
            _space(padY / pt_);
            _paragraph(cell.layout, cell.x, cell.colour);
        }
        _space(padY / pt_);
        _page().shapes.append({Shape::Kind::rule,
                               QRectF(0, body_.top() + y_ - 0.5 * pt_, body_.width(), 0.5 * pt_),
                               ruleColour});
    }

    // Held by reference: the document's data must outlive the composer and stay unchanged while it
    // is in use.
    const PrintedDocument::Data& data_;
    QPaintDevice* device_;
    qreal pt_;
    // x counts from the left of the printable area and y from the top of the page, header
    // included. It is computed from pt_, which therefore has to be declared before it.
    QRectF body_;
    // How much of the current page's body is used, in pixels from body_.top(), not from the top of
    // the page.
    qreal y_ = 0;
    QList<Page> pages_;
};

// Draws an option's sign: an empty ring for `other`, otherwise a filled disc with a white tick or
// cross. `pt` is the size of a point in pixels, for the strokes.
void _paintMarker(QPainter& painter, const Shape& shape, qreal pt) {
    const QRectF r = shape.rect;
    // Smoothing, pen and brush are set back at the end, so that they do not carry over to what is
    // drawn next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (shape.kind == Shape::Kind::other) {
        painter.setPen(QPen(QColor(0xB4, 0xB9, 0xCC), 1.2 * pt));
        painter.setBrush(Qt::NoBrush);
        // Drawn in by 0.6 points, half the pen's width, so that the stroke's outer edge stays
        // within the rectangle.
        painter.drawEllipse(r.adjusted(0.6 * pt, 0.6 * pt, -0.6 * pt, -0.6 * pt));
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(shape.colour);
    painter.drawEllipse(r);
    QPen stroke(Qt::white, 1.4 * pt, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    const qreal w = r.width();
    QPainterPath path;
    if (shape.kind == Shape::Kind::right) {
        // The strokes are fractions of the side, measured from the top left corner; the rectangle
        // is square, so the width serves for both directions.
        path.moveTo(r.left() + 0.27 * w, r.top() + 0.52 * w);
        path.lineTo(r.left() + 0.44 * w, r.top() + 0.68 * w);
        path.lineTo(r.left() + 0.74 * w, r.top() + 0.35 * w);
    } else {
        path.moveTo(r.left() + 0.32 * w, r.top() + 0.32 * w);
        path.lineTo(r.left() + 0.68 * w, r.top() + 0.68 * w);
        path.moveTo(r.left() + 0.68 * w, r.top() + 0.32 * w);
        path.lineTo(r.left() + 0.32 * w, r.top() + 0.68 * w);
    }
    painter.drawPath(path);
    painter.restore();
}

void _paintLines(QPainter& painter, const PlacedLines& placed) {
    painter.setPen(placed.colour);
    // Lines are drawn at their own y within the layout, so the origin is moved up by the first
    // line's. If that line is at 60 and belongs at 38, the origin is -22 and the line lands on 38.
    const QPointF origin = placed.at - QPointF(0, placed.layout->lineAt(placed.first).y());
    for (int i = placed.first; i < placed.first + placed.count; ++i)
        placed.layout->lineAt(i).draw(&painter, origin);
}

// One line of plain text in a box, cut short with "…" when it is too long.
void _paintLine(QPainter& painter, const QFont& font, const QColor& colour, const QRectF& box,
                Qt::Alignment align, const QString& text) {
    painter.setFont(font);
    painter.setPen(colour);
    // Measured for the painter's device, so that the text's width and the box are in the same
    // pixels.
    const QFontMetricsF metrics(font, painter.device());
    const QString shown = metrics.elidedText(QString(text).replace(u'\n', u' '), Qt::ElideRight, box.width());
    painter.drawText(box, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

// Draws the header, the body and the foot of one page. `index` counts the composed pages from 0,
// so when a range is printed the page numbers are still those of the whole document.
void _paintPage(QPainter& painter, const PrintedDocument::Data& data, const Composer& composer, int index) {
    const qreal pt = composer.pt();
    const QRectF body = composer.body();
    const qreal width = body.width();

    // The top: the logo at the left, the school's name at the right, a rule under them.
    qreal logoWidth = 0;
    if (!data.logo.isNull()) {
        const qreal height = logoPoints * pt;
        // Keeps the picture's proportions at a fixed height: a logo of 300 by 100 becomes 66
        // points wide. The school's name gets the width that is left.
        logoWidth = height * data.logo.width() / std::max(1, data.logo.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, logoWidth, height), data.logo);
        painter.restore();
    }
    const qreal gap = 16 * pt;
    _paintLine(painter, composer.font(true, 11, QFont::Bold), inkColour,
               QRectF(logoWidth + gap, 0, width - logoWidth - gap, logoPoints * pt), Qt::AlignRight,
               data.school);
    painter.fillRect(QRectF(0, (logoPoints + 7) * pt, width, 1.2 * pt), blueColour);

    const Page& page = composer.pages().at(index);
    for (const Shape& shape : page.shapes) {
        if (shape.kind == Shape::Kind::rule || shape.kind == Shape::Kind::fill)
            painter.fillRect(shape.rect, shape.colour);
        else
            _paintMarker(painter, shape, pt);
    }
    for (const PlacedLines& placed : page.lines)
        _paintLines(painter, placed);

    // The foot: what the document is at the left, the page at the right.
    const qreal footTop = body.bottom() + 8 * pt;
    painter.fillRect(QRectF(0, footTop, width, 0.5 * pt), ruleColour);
    const QFont small = composer.font(false, 8);
    const QRectF line(0, footTop + 2 * pt, width, (footPoints - 10) * pt);
    const QString number =
        u"Page %1 of %2"_s.arg(QString::number(index + 1), QString::number(composer.pages().size()));
    // The name has the left 70% of the line and the number the right 30%, so a long name is cut
    // short before it can run into the number.
    _paintLine(painter, small, mutedColour, line.adjusted(0, 0, -width * 0.3, 0), Qt::AlignLeft, data.name);
    _paintLine(painter, small, mutedColour, line.adjusted(width * 0.7, 0, 0, 0), Qt::AlignRight, number);
}

} // namespace

PrintedDocument::PrintedDocument(QString name, QString school)
    : d_(std::make_shared<Data>()) {
    d_->name = std::move(name);
    d_->school = std::move(school);
}

PrintedDocument::~PrintedDocument() = default;
PrintedDocument::PrintedDocument(const PrintedDocument&) = default;
PrintedDocument& PrintedDocument::operator=(const PrintedDocument&) = default;

// The way to the data for every change: makes a copy of its own first if another document shares
// it. Use the reference at once, since a later copy of this document would share what it points
// to.
PrintedDocument::Data& PrintedDocument::_edit() {
    if (d_.use_count() > 1)
        d_ = std::make_shared<Data>(*d_);
    return *d_;
}

// The families are read when the document is composed, so they also apply to blocks that were
// added earlier.
void PrintedDocument::setFonts(QString body, QString heading) {
    Data& data = _edit();
    data.bodyFamily = std::move(body);
    data.headingFamily = std::move(heading);
}

void PrintedDocument::setLogo(QImage logo) {
    _edit().logo = std::move(logo);
}

namespace {

PrintedBlock _block(Kind kind, const QString& text = {}) {
    PrintedBlock block;
    block.kind = kind;
    block.text = text;
    return block;
}

} // namespace

void PrintedDocument::addTitle(const QString& text) {
    _edit().blocks.append(_block(Kind::title, text));
}

void PrintedDocument::addSubtitle(const QString& text) {
    _edit().blocks.append(_block(Kind::subtitle, text));
}

void PrintedDocument::addHeading(const QString& text) {
    _edit().blocks.append(_block(Kind::heading, text));
}

void PrintedDocument::addText(const QString& text, Style style) {
    PrintedBlock block = _block(Kind::text, text);
    block.style = style;
    _edit().blocks.append(std::move(block));
}

// Stored as a table of two columns without a header, the muted label and its value, so that facts
// are laid out and broken over pages by the same code as tables.
void PrintedDocument::addFacts(const QList<QPair<QString, QString>>& facts) {
    PrintedBlock block = _block(Kind::facts);
    block.table.header = false;
    PrintedColumn label;
    label.muted = true;
    PrintedColumn value;
    value.share = 3;
    block.table.columns = {label, value};
    for (const auto& [name, text] : facts) {
        PrintedRow row;
        row.cells = {name, text};
        block.table.rows.append(std::move(row));
    }
    _edit().blocks.append(std::move(block));
}

void PrintedDocument::addTable(const PrintedTable& table) {
    PrintedBlock block = _block(Kind::table);
    block.table = table;
    _edit().blocks.append(std::move(block));
}

void PrintedDocument::addOption(const QString& text, PrintedMarker marker) {
    PrintedBlock block = _block(Kind::option, text);
    block.marker = marker;
    _edit().blocks.append(std::move(block));
}

void PrintedDocument::addSpace(qreal points) {
    PrintedBlock block = _block(Kind::space);
    block.points = points;
    _edit().blocks.append(std::move(block));
}

QString PrintedDocument::name() const {
    return d_->name;
}

QString PrintedDocument::school() const {
    return d_->school;
}

QString PrintedDocument::jobName() const {
    return d_->name;
}

// Lays the document out anew for this device and draws the pages it asks for. False when there is
// no device, painting cannot begin, a new page fails or the painter cannot finish.
bool PrintedDocument::paint(QPagedPaintDevice* device) const {
    if (!device)
        return false;
    // Margins of the document's own where the device allows them; a printer
    // that cannot print so near the edge keeps its wider ones.
    QPageLayout layout = device->pageLayout();
    // Converts the layout to millimetres, so that the device's least margins can be compared with
    // the document's. A printer that needs 20 at the left and 5 at the top gets 20 and 14.
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    const QMarginsF margins(
        std::max(pageMargins.left(), least.left()), std::max(pageMargins.top(), least.top()),
        std::max(pageMargins.right(), least.right()), std::max(pageMargins.bottom(), least.bottom()));
    device->setPageMargins(margins, QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(device))
        return false;
    // Comes after the margins are set, because the device's width and height are those of the area
    // inside them.
    const Composer composer(*d_, device, QSizeF(device->width(), device->height()));
    const QPageRanges ranges = device->pageRanges();
    bool first = true;
    for (int i = 0; i < composer.pages().size(); ++i) {
        if (!ranges.isEmpty() && !ranges.contains(i + 1))
            continue;
        // begin() has already opened the first sheet, so a new page is asked for just before the
        // later ones. For pages 2 to 3, page 2 goes on the open sheet and page 3 on a new one.
        if (!first && !device->newPage()) {
            painter.end();
            return false;
        }
        first = false;
        _paintPage(painter, *d_, composer, i);
    }
    return painter.end();
}

// Paints into memory through the same path as a printer; empty when any of it fails, so half a
// file is not handed out.
QByteArray PrintedDocument::pdf(const QPageSize& paper) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    bool painted = false;
    {
        // The writer lives in a scope of its own, so that it is gone before the buffer it writes
        // to is closed and the bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setPageSize(paper);
        writer.setTitle(d_->name);
        writer.setCreator(u"ORLAVI desktop"_s);
        painted = paint(&writer);
    }
    buffer.close();
    return painted ? bytes : QByteArray();
}

// Letter for the territories listed, A4 for the rest, including a locale whose territory is not
// known.
QPageSize paperFor(const QLocale& locale) {
    switch (locale.territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Philippines:
    case QLocale::PuertoRico:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::CostaRica:
    case QLocale::DominicanRepublic:
    case QLocale::ElSalvador:
    case QLocale::Guatemala:
    case QLocale::Nicaragua:
    case QLocale::Panama:
    case QLocale::Venezuela:
        return QPageSize(QPageSize::Letter);
    default:
        return QPageSize(QPageSize::A4);
    }
}

// Asks the C library's current locale for its paper first, where glibc offers that, and falls back
// to the territory of the system's locale.
QPageSize systemPaper() {
#if defined(__GLIBC__)
    // glibc answers with the number itself in place of a text: millimetres.
    const auto width = int(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
    const auto height = int(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
    // Letter is 215.9 by 279.4 millimetres, which in whole numbers is 216 by 279, so it is
    // recognised by these.
    if (width == 216 && height == 279)
        return QPageSize(QPageSize::Letter);
    if (width > 0 && height > 0) {
        // The fuzzy match allows for such rounding in other sizes: 210 by 297 becomes A4. A width
        // or height of zero or less skips this and leaves the choice to the territory.
        const QPageSize named(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
        return named.isValid() ? named : QPageSize(QPageSize::A4);
    }
#endif
    return paperFor(QLocale::system());
}
