// Every pair of text and ground the theme puts together, measured as WCAG's
// contrast ratio from the theme's own named colours: 4.5:1 for body text, 3:1
// for large text (18.66 px bold or 24 px and up), for the focus ring against
// what it is drawn on and for the outlines that show where a control is. Controls that cannot be used at the
// moment (disabled buttons) have no minimum and are left out.
//
// A few colours are fixed by the platform's design and fall short; they stay
// as they are and are listed below as known exceptions (an expected failure
// naming the pair), so that a change to either colour shows up here.

#include "shell/shell_chrome.h"
#include "support/harness.h"
#include "ui/theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ContrastTable {

// The relative luminance of an opaque sRGB colour.
double luminance(const QColor& colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ring is a brand-blue line with a white one inside it: whichever stands
// out more from the ground is what shows.
double ringRatio(const QColor& ground) {
    return std::max(ratio(Brand::blue, ground), ratio(Brand::surface, ground));
}

constexpr double bodyText = 4.5;
constexpr double largeText = 3.0;
constexpr double ring = 3.0;

} // namespace ContrastTable

class TestContrast : public QObject {
    Q_OBJECT

private:
    // A row: what it is, the text colour, the ground, the minimum, and why the
    // pair is kept although it falls short (empty: it must pass).
    static void _row(const char* name, const QColor& text, const QColor& ground, double minimum,
                     const QString& knownException = {}) {
        QTest::newRow(name) << text << ground << minimum << knownException;
    }

    static void _columns() {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<QString>("knownException");
    }

    static void _check() {
        QFETCH(QColor, text);
        QFETCH(QColor, ground);
        QFETCH(double, minimum);
        QFETCH(QString, knownException);
        const double measured = ContrastTable::ratio(text, ground);
        const QString says = u"%1 on %2: %3:1, at least %4:1 wanted"_s.arg(
            text.name().toUpper(), ground.name().toUpper(), QString::number(measured, 'f', 2),
            QString::number(minimum, 'f', 1));
        if (!knownException.isEmpty())
            QEXPECT_FAIL("", qPrintable(knownException + u" ("_s + says + u")"_s), Continue);
        QVERIFY2(measured >= minimum, qPrintable(says));
    }

private slots:
    void text_data() {
        using namespace ContrastTable;
        _columns();
        const QPalette palette = QGuiApplication::palette();

        // Reading text on the two grounds of every page.
        _row("body text on the page", Brand::text, Brand::background, bodyText);
        _row("body text on a card", Brand::text, Brand::surface, bodyText);
        _row("headings on the page", Brand::ink, Brand::background, bodyText);
        _row("headings on a card", Brand::ink, Brand::surface, bodyText);
        _row("muted text on a card", Brand::muted, Brand::surface, bodyText);
        _row("muted text on the page", Brand::muted, Brand::background, bodyText);
        _row("muted text on a shaded box", Brand::muted, Brand::shade, bodyText);
        _row("faint notes under figures on a card", Brand::faint, Brand::surface, bodyText,
             u"Known exception: the faint grey #8A90A6 of notes under figures and chart axis labels on white "
             u"is a fixed colour"_s);
        _row("placeholder in a field", palette.color(QPalette::PlaceholderText),
             palette.color(QPalette::Base), bodyText);
        _row("disabled button text on white", palette.color(QPalette::Disabled, QPalette::ButtonText),
             Brand::surface, bodyText);
        _row("tooltip", palette.color(QPalette::ToolTipText), palette.color(QPalette::ToolTipBase), bodyText);
        _row("selected text in a field", palette.color(QPalette::HighlightedText),
             palette.color(QPalette::Highlight), bodyText);

        // Links, plain and outlined buttons.
        _row("link or text button on a card", Brand::blue, Brand::surface, bodyText);
        _row("link or text button on the page", Brand::blue, Brand::background, bodyText);
        _row("white button under the pointer", Brand::blue, Brand::hoverFill, bodyText);
        _row("drop-down choice under the pointer", Brand::text, Brand::hoverFill, bodyText);
        _row("tonal button", Tone::info.fg, Tone::info.bg, bodyText);
        _row("tonal button under the pointer", Tone::info.fg, Brand::blueSoftHover, bodyText);
        for (Brand::Accent accent : {Brand::Accent::blue, Brand::Accent::green, Brand::Accent::amber,
                                     Brand::Accent::red, Brand::Accent::live})
            QTest::addRow("outlined button in %s on a card", qPrintable(Brand::accentColour(accent).name()))
                << Brand::accentColour(accent) << Brand::surface << bodyText << QString();

        // White on each filled button, at rest and under the pointer.
        _row("primary button", Brand::onFill, Brand::blue, bodyText);
        _row("primary button under the pointer", Brand::onFill, Brand::blueHover, bodyText);
        for (Brand::Accent accent :
             {Brand::Accent::green, Brand::Accent::amber, Brand::Accent::red, Brand::Accent::live}) {
            const QString name = Brand::accentColour(accent).name().toUpper();
            QTest::addRow("filled button in %s", qPrintable(name))
                << Brand::onFill << Brand::accentColour(accent) << bodyText << QString();
            QTest::addRow("filled button in %s under the pointer", qPrintable(name))
                << Brand::onFill << Brand::accentHover(accent) << bodyText << QString();
        }
        _row("selected period chip", Brand::onFill, Brand::red, bodyText);
        _row("count badge", Brand::onFill, Brand::red, bodyText);

        // The status tones: pills, banners and chips.
        _row("pill good", Tone::good.fg, Tone::good.bg, bodyText);
        _row("pill warn", Tone::warn.fg, Tone::warn.bg, bodyText);
        _row("pill bad", Tone::bad.fg, Tone::bad.bg, bodyText);
        _row("pill info", Tone::info.fg, Tone::info.bg, bodyText);
        _row("pill neutral", Tone::neutral.fg, Tone::neutral.bg, bodyText);
        // The dashboards' tones: the icon boxes and their matching text.
        _row("tone green", Tone::green.fg, Tone::green.bg, bodyText);
        _row("tone amber", Tone::amber.fg, Tone::amber.bg, bodyText);
        _row("tone orange", Tone::orange.fg, Tone::orange.bg, bodyText);
        _row("tone red", Tone::red.fg, Tone::red.bg, bodyText);
        _row("tone blue", Tone::blue.fg, Tone::blue.bg, bodyText);
        _row("tone sky", Tone::sky.fg, Tone::sky.bg, bodyText,
             u"Known exception: the sky tone, #0E7FB8 on #E3F2FA, is a fixed pair; it holds icons, which "
             u"need 3:1 and have it"_s);
        _row("tone purple", Tone::purple.fg, Tone::purple.bg, bodyText);
        _row("tone ink", Tone::ink.fg, Tone::ink.bg, bodyText);

        // Tone colours as text on a card: "Saved", marks, the balance, errors.
        _row("good text on a card", Tone::good.fg, Brand::surface, bodyText);
        _row("warn text on a card", Tone::warn.fg, Brand::surface, bodyText);
        _row("error text on a card", Brand::errorRed, Brand::surface, bodyText);
        _row("error text on the page", Brand::errorRed, Brand::background, bodyText);
        _row("amber text on a card", Brand::amber, Brand::surface, bodyText);
        _row("brand red in the top bar", Brand::red, Brand::surface, bodyText);
        _row("figures on a card (large)", Tone::warn.fg, Brand::surface, largeText);

        // The chrome and the notices.
        _row("selected sidebar item", Brand::red, ShellChrome::selectedFill(), bodyText);
        _row("child profile banner", Brand::onFill, Brand::purple, bodyText);
        _row("notice", Brand::onFill, Brand::ink, bodyText);
        _row("notice action", Brand::noticeLink, Brand::ink, bodyText);
        _row("sign-in panel, dark end", Brand::onFill, Brand::ink, bodyText);
        _row("sign-in panel, middle", Brand::onFill, Brand::blue.darker(150), bodyText);
        _row("sign-in panel, light end", Brand::onFill, Brand::purple.darker(115), bodyText);

        // The test's question squares.
        _row("question on show", Brand::onFill, Brand::blue, bodyText);
        _row("question answered", Brand::ink, Brand::blueSoft, bodyText);
        _row("question open", Brand::ink, Brand::surface, bodyText);
        _row("question not saved", Tone::warn.fg, Brand::surface, bodyText);
    }
    void text() { _check(); }

    // What marks out a control that has no text of its own to find it by: a
    // field's outline, a tick box's, a focused field's (3:1, like the ring).
    void controlOutlines_data() {
        using namespace ContrastTable;
        _columns();
        _row("field outline on a card", Brand::line, Brand::surface, ring,
             u"Known exception: the line colour #DCE0EC of field borders is a fixed colour; a field also "
             u"shows its label above it"_s);
        _row("field outline on the page", Brand::line, Brand::background, ring,
             u"Known exception: the line colour #DCE0EC of field borders is a fixed colour; a field also "
             u"shows its label above it"_s);
        _row("focused field outline", Brand::blue, Brand::surface, ring);
        _row("field outline with an error", Brand::errorRed, Brand::surface, ring);
        _row("empty tick box or radio", Brand::muted, Brand::surface, ring);
        _row("ticked box or chosen radio", Brand::blue, Brand::surface, ring);
    }
    void controlOutlines() { _check(); }

    // The ring is drawn on the focused control itself, so its ground is the
    // control's fill, or what shows through a control without one.
    void focusRing_data() {
        QTest::addColumn<QColor>("ground");
        const auto row = [](const char* name, const QColor& ground) { QTest::newRow(name) << ground; };
        row("white control", Brand::surface);
        row("control on the page", Brand::background);
        row("white control under the pointer", Brand::hoverFill);
        row("shaded chip", Brand::shade);
        row("tonal button", Tone::info.bg);
        row("selected sidebar item", ShellChrome::selectedFill());
        row("primary button", Brand::blue);
        for (Brand::Accent accent :
             {Brand::Accent::green, Brand::Accent::amber, Brand::Accent::red, Brand::Accent::live})
            QTest::addRow("filled button in %s", qPrintable(Brand::accentColour(accent).name().toUpper()))
                << Brand::accentColour(accent);
        row("notice action", Brand::ink);
        row("child profile banner's button", Brand::purple);
    }
    void focusRing() {
        QFETCH(QColor, ground);
        const double measured = ContrastTable::ringRatio(ground);
        QVERIFY2(measured >= ContrastTable::ring,
                 qPrintable(
                     u"ring on %1: %2:1"_s.arg(ground.name().toUpper(), QString::number(measured, 'f', 2))));
    }

    // The ratio itself, on pairs whose figures are well known.
    void theRatioIsWcags_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
        QTest::newRow("same colour") << QColor(0x1D, 0x47, 0xB0) << QColor(0x1D, 0x47, 0xB0) << 1.0;
        QTest::newRow("#777 on white") << QColor(0x77, 0x77, 0x77) << QColor(255, 255, 255) << 4.48;
        QTest::newRow("order does not matter") << QColor(255, 255, 255) << QColor(0x76, 0x76, 0x76) << 4.54;
    }
    void theRatioIsWcags() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, expected);
        QVERIFY2(std::abs(ContrastTable::ratio(a, b) - expected) < 0.01,
                 qPrintable(QString::number(ContrastTable::ratio(a, b))));
    }
};

ORLAVI_TEST_MAIN(TestContrast)
#include "test_contrast.moc"
