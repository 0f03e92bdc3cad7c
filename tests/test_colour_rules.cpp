// Colours live in the theme (ui/theme.*): pages and the dashboard kit ask for
// its named colours, tones and properties. A colour written out in a page looks
// right until the theme changes, so the sources of those layers are read for
// colour literals: a "#RRGGBB" anywhere, a style sheet naming a colour, a QColor
// made from numbers, a string or one of Qt's named colours.

#include "runner/test_registry.h"
#include "support/source_text.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The layers that must take their colours from the theme, and the building
// blocks of ui/ beside it.
const QStringList themedLayers{u"app"_s,        u"shell"_s,   u"sign_in"_s, u"learning"_s, u"family"_s,
                               u"dashboards"_s, u"console"_s, u"dash"_s,    u"ui"_s};
const QStringList theTheme{u"ui/theme.h"_s, u"ui/theme.cpp"_s};

const QRegularExpression
    hexColour(uR"((?<![\w#-])#(?:[0-9A-Fa-f]{3,4}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})(?![\w-]))"_s);
// A colour made of numbers or a string: QColor(0x12, ...), QColor name{18, ...},
// QColor(u"#..."), QColor::fromRgb(...).
const QRegularExpression numberedColour(
    uR"(\bQColor\b(?:\s+\w+)?\s*[({]\s*(?:0x[0-9A-Fa-f]|\d|"|u"|QStringLiteral)|\bQColor::from(?:Rgb|Hsl|Hsv|String)\w*\s*\(\s*(?:0x|\d|"|u"))"_s);
const QRegularExpression namedQtColour(
    uR"(\bQt::(?:white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta|darkMagenta|yellow|darkYellow|gray|darkGray|lightGray|color0|color1)\b)"_s);
// A style declaration whose value names a colour ("background: white",
// "color: rgba(...)"); "transparent" and "none" are not colours.
const QRegularExpression sheetColour(
    uR"(\b(?:background(?:-color)?|color|border(?:-[a-z]+)*|outline(?:-color)?|selection-(?:background-)?color|alternate-background-color|gridline-color)\s*:[^;}]*?(?:\b(?:rgba?|hsla?|hsva?)\s*\(|\b(?:white|black|red|green|blue|gray|grey|yellow|orange|purple|pink|silver|navy|maroon|olive|teal|aqua|fuchsia|lime|cyan|magenta)\b))"_s,
    QRegularExpression::CaseInsensitiveOption);

// Each colour literal in `text`: "line: what".
QStringList _breaches(const QString& text) {
    QStringList found;
    auto report = [&](qsizetype at, const QString& what) {
        found << u"%1: %2"_s.arg(lineAt(text, at)).arg(what);
    };
    for (const StringLiteral& literal : stringLiterals(text)) {
        if (hexColour.match(literal.text).hasMatch())
            report(literal.offset, u"a colour written as #RRGGBB"_s);
        if (sheetColour.match(literal.text).hasMatch())
            report(literal.offset, u"a style sheet that names a colour"_s);
    }
    const QString code = codeOnly(text);
    for (auto it = numberedColour.globalMatch(code); it.hasNext();)
        report(it.next().capturedStart(), u"a QColor made of a literal"_s);
    for (auto it = namedQtColour.globalMatch(code); it.hasNext();)
        report(it.next().capturedStart(), u"one of Qt's named colours"_s);
    return found;
}

} // namespace

class TestColourRules : public QObject {
    Q_OBJECT

private slots:
    void theCheckSeesEachColour_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("breaches");
        QTest::newRow("theme colours")
            << u"label->setStyleSheet(u\"QLabel { color: %1; }\"_s.arg(Brand::css(Brand::blue)));\n"
               u"p.setBrush(Brand::green);\nfillButton(button, Accent::red);\nQColor colour = Brand::surface;"_s
            << QStringList();
        QTest::newRow("a hex colour in a style sheet")
            << u"x;\ncard->setStyleSheet(u\"QWidget#card { background: #FDEBEC; }\"_s);"_s
            << QStringList{u"2: a colour written as #RRGGBB"_s};
        QTest::newRow("a colour from a string")
            << u"const QColor pale(u\"#abc\"_s);"_s
            << QStringList{u"1: a colour written as #RRGGBB"_s, u"1: a QColor made of a literal"_s};
        QTest::newRow("object names and directives are not colours")
            << u"#include \"a.h\"\n#define FACE 1\nw->setStyleSheet(u\"#add-files, #fee-bar { border: none; }\"_s);"_s
            << QStringList();
        QTest::newRow("numbers")
            << u"{u\"exam\"_s, QColor(0x6B, 0x3B, 0x86)},\nconst QColor feeGreen{0x12, 0x62, 0x45};\n"
               u"auto c = QColor::fromRgb(18, 98, 69);"_s
            << QStringList{u"1: a QColor made of a literal"_s, u"2: a QColor made of a literal"_s,
                           u"3: a QColor made of a literal"_s};
        QTest::newRow("Qt's named colours")
            << u"setLabelColour(text_, Qt::white);\np.setPen(QColor(Qt::black));\np.setPen(Qt::transparent);"_s
            << QStringList{u"1: one of Qt's named colours"_s, u"2: one of Qt's named colours"_s};
        QTest::newRow("named colours in a style sheet")
            << u"b->setStyleSheet(u\"QPushButton { background: white; }\"\n"
               u"                 \"QPushButton:hover { color:rgba(255, 255, 255, 38); }\"_s);"_s
            << QStringList{u"1: a style sheet that names a colour"_s,
                           u"2: a style sheet that names a colour"_s};
        QTest::newRow("a raw style sheet") << u"w->setStyleSheet(R\"(\nQLabel { color: Black; }\n)\");"_s
                                           << QStringList{u"1: a style sheet that names a colour"_s};
        QTest::newRow("only in comments, or words that are not colours")
            << u"// background: #FFFFFF, QColor(1, 2, 3), Qt::white\n"
               u"w->setStyleSheet(u\"#logo-white { background: transparent; }\"_s);\n"
               u"log(u\"QColor(1, 2, 3) Qt::white\"_s);"_s
            << QStringList();
    }
    void theCheckSeesEachColour() {
        QFETCH(QString, source);
        QFETCH(QStringList, breaches);
        QCOMPARE(_breaches(source), breaches);
    }

    void pagesTakeTheirColoursFromTheTheme() {
        const QList<SourceFile> files = readSources(themedLayers);
        QStringList breaches;
        for (const SourceFile& file : files)
            for (const QString& breach : theTheme.contains(file.path) ? QStringList() : _breaches(file.text))
                breaches << file.path + u':' + breach;
        QVERIFY2(files.size() > 50, "the sources were not found");
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u'\n')));
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestColourRules)

#include "test_colour_rules.moc"
