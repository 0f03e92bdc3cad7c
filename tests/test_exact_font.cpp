// Text at half-pixel sizes (12.5, 13.5, 16.5): the labels, pills and section
// titles draw it at that size, not at the nearest whole one.

#include "support/harness.h"
#include "ui/elided_label.h"
#include "ui/exact_font.h"
#include "ui/pill.h"
#include "ui/section.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What a rendering shows of its text against its background: the columns that
// hold ink and how much ink there is in all (a pixel fully in the text colour
// counts 1).
struct ExactInk {
    int left = -1;
    int right = -1;
    int top = -1;
    int bottom = -1;
    double coverage = 0;
    int width() const { return left < 0 ? 0 : right - left + 1; }
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

ExactInk exactInkOf(const QImage& image, const QColor& background, const QColor& ink) {
    ExactInk result;
    const double span =
        std::max({std::abs(ink.red() - background.red()), std::abs(ink.green() - background.green()),
                  std::abs(ink.blue() - background.blue()), 1});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double d =
                std::max({std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                          std::abs(c.blue() - background.blue())}) /
                span;
            result.coverage += std::min(d, 1.0);
            if (d < 0.5)
                continue;
            result.left = result.left < 0 ? x : std::min(result.left, x);
            result.right = std::max(result.right, x);
            result.top = result.top < 0 ? y : std::min(result.top, y);
            result.bottom = std::max(result.bottom, y);
        }
    return result;
}

// A label of one of ui/'s kinds, in black.
QWidget* exactLabel(const QString& kind, const QString& text, const ExactFont& font) {
    if (kind == u"elided")
        return new ElidedLabel(text, font, Qt::black);
    return textLabel(text, font, Qt::black, kind == u"wrapped");
}

// The widget at its size hint drawn on `background`.
QImage exactRendering(QWidget* widget, const QColor& background) {
    widget->ensurePolished();
    widget->resize(widget->sizeHint());
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(background);
    widget->render(&image);
    return image;
}

ExactInk exactInkOfLabel(QWidget* label) {
    return exactInkOf(exactRendering(label, Qt::white), Qt::white, Qt::black);
}

} // namespace

class TestExactFont : public QObject {
    Q_OBJECT
private slots:
    // The text of a half-pixel size is wider than at the whole size below and
    // narrower than at the one above, both as drawn and as asked of the layout,
    // and at least as dark as the smaller size (not thinned by scaling).
    void halfPixelTextLiesBetweenTheWholeSizes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("weight");
        QTest::newRow("elided label, 12.5 semi-bold") << u"elided"_s << 12.5 << int(QFont::DemiBold);
        QTest::newRow("text label, 13.5 extra bold") << u"text"_s << 13.5 << int(QFont::ExtraBold);
        QTest::newRow("wrapping label, 12.5") << u"wrapped"_s << 12.5 << int(QFont::Normal);
        QTest::newRow("text label, 16.5 bold") << u"text"_s << 16.5 << int(QFont::Bold);
        QTest::newRow("elided label, 10.5 bold") << u"elided"_s << 10.5 << int(QFont::Bold);
    }
    void halfPixelTextLiesBetweenTheWholeSizes() {
        QFETCH(QString, kind);
        QFETCH(qreal, size);
        QFETCH(int, weight);
        const QString text = u"Pending approval 2024"_s;
        const auto measure = [&](qreal px) {
            std::unique_ptr<QWidget> label(exactLabel(kind, text, Brand::body(px, QFont::Weight(weight))));
            return std::pair{exactInkOfLabel(label.get()), label->sizeHint()};
        };
        const auto [below, belowHint] = measure(std::floor(size));
        const auto [half, halfHint] = measure(size);
        const auto [above, aboveHint] = measure(std::ceil(size));
        const QString seen =
            u"ink widths %1 < %2 < %3, hints %4 < %5 < %6, ink %7 / %8 / %9"_s.arg(below.width())
                .arg(half.width())
                .arg(above.width())
                .arg(belowHint.width())
                .arg(halfHint.width())
                .arg(aboveHint.width())
                .arg(below.coverage)
                .arg(half.coverage)
                .arg(above.coverage);
        QVERIFY2(below.width() < half.width() && half.width() < above.width(), qPrintable(seen));
        QVERIFY2(belowHint.width() < halfHint.width() && halfHint.width() < aboveHint.width(),
                 qPrintable(seen));
        QVERIFY2(half.coverage >= below.coverage && half.coverage < above.coverage, qPrintable(seen));
        QVERIFY2(belowHint.height() <= halfHint.height() && halfHint.height() <= aboveHint.height(),
                 qPrintable(seen));
        QVERIFY2(half.height() <= halfHint.height(), qPrintable(seen)); // nothing cut off
    }

    void theMetricsLieBetweenTheWholeSizes_data() {
        QTest::addColumn<qreal>("size");
        QTest::newRow("12.5") << 12.5;
        QTest::newRow("13.5") << 13.5;
        QTest::newRow("16.5") << 16.5;
    }
    void theMetricsLieBetweenTheWholeSizes() {
        QFETCH(qreal, size);
        const ExactText below(Brand::body(std::floor(size)));
        const ExactText half(Brand::body(size));
        const ExactText above(Brand::body(std::ceil(size)));
        const QString text = u"Section title"_s;
        QVERIFY(below.advance(text) < half.advance(text) && half.advance(text) < above.advance(text));
        QVERIFY(below.ascent() < half.ascent() && half.ascent() < above.ascent());
        QVERIFY(below.height() < half.height() && half.height() < above.height());
        // Proportional: half-way between, within the hinting of the whole sizes.
        const qreal middle = (below.advance(text) + above.advance(text)) / 2;
        QVERIFY2(std::abs(half.advance(text) - middle) < 1.5,
                 qPrintable(u"%1 against %2"_s.arg(half.advance(text)).arg(middle)));
    }

    // Letter spacing stays in pixels of the exact size: 0.6 px per letter.
    void letterSpacingKeepsItsPixels() {
        ExactFont spaced = Brand::body(13.5, QFont::ExtraBold);
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        const QString text = u"RECENT ACTIVITY"_s;
        const qreal added =
            ExactText(spaced).advance(text) - ExactText(Brand::body(13.5, QFont::ExtraBold)).advance(text);
        QVERIFY2(std::abs(added - 0.6 * text.size()) < 0.2, qPrintable(QString::number(added)));
    }

    void aPillAndASectionTitleUseTheFractionalSize() {
        const QString text = u"Pending approval"_s;
        const auto width = [&](qreal px, QFont::Weight weight) {
            return ExactText(Brand::body(px, weight)).width(text);
        };
        Pill pill(text, Tone::warn);
        const int pillText = pill.sizeHint().width() - 20; // 10 px each side
        QVERIFY2(width(12, QFont::DemiBold) < pillText && pillText < width(13, QFont::DemiBold),
                 qPrintable(QString::number(pillText)));
        // Its text drawn narrower than at 13 px.
        const ExactInk pillInk =
            exactInkOf(exactRendering(&pill, Tone::warn.bg), Tone::warn.bg, Tone::warn.fg);
        std::unique_ptr<QWidget> at13(exactLabel(u"elided"_s, text, Brand::body(13, QFont::DemiBold)));
        QVERIFY2(pillInk.width() < exactInkOfLabel(at13.get()).width(),
                 qPrintable(QString::number(pillInk.width())));

        Section section(text, QList<QWidget*>{});
        const int title = section.titleLabel()->sizeHint().width();
        QVERIFY2(width(16, QFont::Bold) < title && title < width(17, QFont::Bold),
                 qPrintable(QString::number(title)));
    }

    // Cut where the exact size runs out of room, whole at the width it asks for,
    // and read by assistive technology as the whole text.
    void elidesAndWrapsAtTheExactSize() {
        const QString text =
            u"Fractions sheet is due today; bring the worked answers to the lesson on Friday."_s;
        const ExactFont font = Brand::body(12.5);
        const ExactText measure(font);

        ElidedLabel elided(text, font, Qt::black);
        elided.show(); // the tooltip follows resize events, which come to a shown widget
        elided.resize(160, elided.sizeHint().height());
        QVERIFY(elided.shownText().endsWith(u'…'));
        QVERIFY(measure.advance(elided.shownText()) <= 160);
        QCOMPARE(elided.toolTip(), text);
        elided.resize(elided.sizeHint());
        QCOMPARE(elided.shownText(), text);
        QCOMPARE(elided.toolTip(), QString());

        std::unique_ptr<QLabel> wrapped(textLabel(text, font, Brand::muted, true));
        auto* wrapping = qobject_cast<ElidedLabel*>(wrapped.get());
        QVERIFY(wrapping);
        QVERIFY(wrapped->hasHeightForWidth());
        const QStringList lines = wrapping->shownLines(160);
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join(u'|')));
        for (const QString& line : lines)
            QVERIFY2(measure.advance(line) <= 160, qPrintable(line));
        QCOMPARE(lines.join(u' '), text);
        QCOMPARE(wrapped->heightForWidth(160), int(lines.size()) * measure.lineStep());
        QCOMPARE(wrapped->text(), text);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(wrapped.get());
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), text);
    }

    // A one-line label given the width it asks for shows its whole text, at
    // whole sizes too (where Qt rounds the width to the nearest pixel).
    void aLabelAtItsOwnWidthIsWhole_data() {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("weight");
        for (const qreal size : {12.0, 12.5, 13.0, 14.0})
            for (const int weight : {int(QFont::Normal), int(QFont::Medium)})
                QTest::addRow("%g px, weight %d", size, weight) << size << weight;
    }
    void aLabelAtItsOwnWidthIsWhole() {
        QFETCH(qreal, size);
        QFETCH(int, weight);
        const ExactFont font = Brand::body(size, QFont::Weight(weight));
        for (const QString& text :
             {u"file2.txt (10 B)"_s, u"page1.png (2 KB)"_s, u"Lab report scan.pdf (14.3 MB)"_s,
              u"Refreshed just now"_s, u"notes (1).txt (512 B)"_s}) {
            ElidedLabel label(text, font, Qt::black);
            label.resize(label.sizeHint());
            QCOMPARE(label.shownText(), text);
        }
    }

    // The room a wrapped text takes, found from one layout of the whole text,
    // is what its wrapped lines measure one by one.
    void aWrappedTextsSizeMatchesItsLines_data() {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("text");
        const QString sentence =
            u"Fractions sheet is due today; bring the worked answers to the lesson on Friday."_s;
        const QString names = u"Adaeze Okonkwo-Bello, Chukwuemeka Adeyemi and Oluwaseun Ibrahim-Lawal"_s;
        QTest::newRow("whole size") << 14.0 << int(QFont::Normal) << sentence;
        QTest::newRow("half size") << 12.5 << int(QFont::Normal) << sentence;
        QTest::newRow("half size, bold") << 16.5 << int(QFont::DemiBold) << names;
        QTest::newRow("one long word")
            << 13.0 << int(QFont::Medium) << u"Supercalifragilisticexpialidocious"_s;
        QTest::newRow("spaces at the ends") << 13.5 << int(QFont::Normal) << u"  two words  "_s;
    }
    void aWrappedTextsSizeMatchesItsLines() {
        QFETCH(qreal, size);
        QFETCH(int, weight);
        QFETCH(QString, text);
        const ExactText measure(Brand::body(size, QFont::Weight(weight)));
        for (const qreal width : {600.0, 240.0, 160.0, 90.0, 40.0}) {
            const QStringList lines = measure.wrapped(text, width);
            int widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, measure.width(line));
            QCOMPARE(measure.wrappedSize(text, width), QSize(widest, int(lines.size()) * measure.lineStep()));
        }
    }

    // Qt's own widgets get the nearest whole size, and a whole size set on the
    // label afterwards wins over the half-pixel one.
    void wholeSizesStayAsQtDrawsThem() {
        const ExactFont font = Brand::body(12.5);
        QCOMPARE(font.pixelSize(), 13);
        QCOMPARE(font.exactPixelSize(), 12.5);
        std::unique_ptr<QLabel> label(
            textLabel(u"Refreshed just now"_s, Brand::body(13), Brand::muted, false));
        QVERIFY(!qobject_cast<ElidedLabel*>(label.get())); // Qt's label draws a whole size

        ElidedLabel elided(u"Refreshed just now"_s, font, Qt::black);
        const int halfWidth = elided.sizeHint().width();
        static_cast<QWidget&>(elided).setFont(Brand::body(20));
        // Room for the whole advance at 20 pixels (not the advance rounded down, which could cut it).
        const QFont twenty = Brand::body(20);
        QCOMPARE(elided.sizeHint().width(),
                 std::max(QFontMetrics(twenty).horizontalAdvance(elided.text()),
                          int(std::ceil(QFontMetricsF(twenty).horizontalAdvance(elided.text()) - 1e-3))));
        QCOMPARE(elided.shownText(), elided.text());
        QVERIFY(elided.sizeHint().width() > halfWidth);
    }
};

ORLAVI_TEST_MAIN(TestExactFont)
#include "test_exact_font.moc"
