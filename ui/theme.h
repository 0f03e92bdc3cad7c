#pragma once
// The app's look in one place: the colours that carry meaning, the font roles,
// the icon font and the application style sheet. Pages ask for these, never for
// colour literals of their own.

#include "orlavi_export.h"
#include "ui/exact_font.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QApplication;
class QLabel;
class QPushButton;

namespace Brand {

// Colours that carry meaning across the app.
inline const QColor blue{0x1D, 0x47, 0xB0};       // seed, primary, links, focused borders
inline const QColor red{0xE3, 0x12, 0x1B};        // console label, top-bar sign-out, selected nav
inline const QColor purple{0x6B, 0x3B, 0x86};     // child-profile banner, secondary
inline const QColor errorRed{0xB4, 0x23, 0x18};   // errors, destructive actions
inline const QColor background{0xF6, 0xF7, 0xFB}; // behind every page
inline const QColor surface{0xFF, 0xFF, 0xFF};    // cards, top bar, sidebar, fields
inline const QColor ink{0x14, 0x1B, 0x4D};        // headings, titles, tooltip background
inline const QColor text{0x23, 0x28, 0x38};       // ordinary text
inline const QColor muted{0x5A, 0x60, 0x75};      // secondary lines, subtitles
inline const QColor line{0xDC, 0xE0, 0xEC};       // field and outlined-button borders
inline const QColor cardBorder{0xE6, 0xE9, 0xF2}; // card borders
inline const QColor divider{0xE9, 0xEB, 0xF3};    // dividers between rows, chart grid lines
inline const QColor faint{0x8A, 0x90, 0xA6};      // notes under figures, chart axis labels
inline const QColor lightIcon{0xB4, 0xB9, 0xCC};  // the icon of an empty note
inline const QColor track{0xED, 0xEF, 0xF6};      // the unfilled part of meters
inline const QColor shade{0xF4, 0xF5, 0xFA};      // quiet fills: neutral pills and chips
inline const QColor scrim{0x00, 0x00, 0x00, 82};  // behind a dialog
inline const QColor onFill{0xFF, 0xFF, 0xFF};     // text and icons on a colour (filled buttons)
inline const QColor noticeLink{0xA9, 0xC1, 0xFF}; // the actions of a notice, on its ink fill
inline const QColor hoverFill{0xEE, 0xF2, 0xFB};  // a white button or a drop-down's choice under the pointer
inline const QColor blueHover{0x1A, 0x3F, 0x9C};  // the primary button under the pointer
inline const QColor blueDisabled{0xA9, 0xB7, 0xDC}; // the primary button while it cannot be pressed
inline const QColor scrollHandle{0xC5, 0xCA, 0xD9};

// The tones' own colours: a strong one for text and icons, a soft one for fills.
inline const QColor green{0x12, 0x62, 0x45};
inline const QColor greenSoft{0xE6, 0xF4, 0xEE};
inline const QColor amber{0xA1, 0x5C, 0x07};
inline const QColor amberSoft{0xFF, 0xF4, 0xDF};
inline const QColor orange{0xB9, 0x40, 0x0A};
inline const QColor orangeSoft{0xFE, 0xF0, 0xE7};
inline const QColor redSoft{0xFD, 0xEB, 0xEC};
inline const QColor blueSoft{0xE8, 0xED, 0xFB};
inline const QColor blueSoftHover{0xDC, 0xE4, 0xF8}; // a blue soft fill under the pointer
inline const QColor sky{0x0E, 0x7F, 0xB8};
inline const QColor skySoft{0xE3, 0xF2, 0xFA};
inline const QColor purpleSoft{0xF2, 0xEB, 0xF7};
inline const QColor inkSoft{0xE9, 0xEA, 0xF3};

// Loads the bundled fonts (Inter, Plus Jakarta Sans as "Jakarta", Material Icons).
// Safe to call more than once; tests call it too so text metrics match the program's.
ORLAVI_EXPORT void loadFonts();
// Begins loading them on a thread of its own (the font database is safe to use
// from any thread); `loadFonts` then waits for it. Nothing may measure or draw
// text in between: a font looked up before its file is in stays the fallback.
ORLAVI_EXPORT void startLoadingFonts();

// Font roles. `Jakarta` is for the titles of page headers only. Sizes may be
// fractional (12.5): ui/'s labels and pills draw them at that size, Qt's own
// widgets at the nearest whole one (see ExactFont).
QString bodyFamily();
QString headingFamily();
ExactFont body(qreal pixelSize = 14, QFont::Weight weight = QFont::Normal);
ExactFont heading(qreal pixelSize, QFont::Weight weight = QFont::Bold);

// Material icons come filled (the usual look) or outlined, each from a font of
// its own with the same names.
enum class IconStyle { filled, outlined };

// A Material icon by name ("notifications", "school"), drawn from the icon font.
QIcon icon(const QString& name, const QColor& color = Brand::muted, int size = 24,
           IconStyle style = IconStyle::filled);
QFont iconFont(int pixelSize = 24, IconStyle style = IconStyle::filled);
// A label showing one Material icon glyph.
QLabel* iconLabel(const QString& name, const QColor& color, int pixelSize, QWidget* parent = nullptr,
                  IconStyle style = IconStyle::filled);

// Buttons in a colour that says what they do (handing in a test, a decision on
// an application, joining a class that is live now). Filled: the colour behind
// white text, a darker shade under the pointer, a paler one while disabled; a
// filled blue button is the `primary` look of a page's main action. Outlined:
// text, icon and border in the colour on white.
enum class Accent {
    blue,  // going ahead, reactivating
    green, // handing in, approving
    amber, // asking for more
    red,   // refusing, suspending, signing out (the error red)
    live,  // joining a live class (the brand red)
};
QColor accentColour(Accent accent);
// A filled button in `accent` under the pointer, and while it cannot be pressed.
QColor accentHover(Accent accent);
QColor accentDisabled(Accent accent);
void fillButton(QPushButton* button, Accent accent);
void outlineButton(QPushButton* button, Accent accent);

// Applies the theme (fonts, palette, style sheet) to the whole application.
ORLAVI_EXPORT void apply(QApplication& app);
// Its two halves: the bundled fonts as the application's font, and the palette,
// style and style sheet. A window that shows no text yet may be built and shown
// between them.
ORLAVI_EXPORT void applyFonts(QApplication& app);
ORLAVI_EXPORT void applyStyle(QApplication& app);

// "#RRGGBB" for style sheets.
inline QString css(const QColor& c) {
    return c.name(QColor::HexRgb);
}
// "rgba(r, g, b, a)" for style sheets: the colour at `opacity` (0 to 1).
inline QString css(const QColor& c, qreal opacity) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

} // namespace Brand

// A tone: the pair of colours that pills, chips, banners, badges and figure cards
// share. `bg` is the soft fill, `fg` the text or icon on it. The tones named for
// what they mean (good, warn, bad, info, neutral) are the ones status pills use,
// so a colour carries the same meaning wherever it appears.
struct Tone {
    QColor bg;
    QColor fg;

    static const Tone green;
    static const Tone amber;
    static const Tone orange;
    static const Tone red;
    static const Tone blue;
    static const Tone sky;
    static const Tone purple;
    static const Tone ink;
    static const Tone grey;

    static const Tone good;    // done or in good standing: approved, active, paid, graded, right
    static const Tone warn;    // waiting on the user or needing attention: pending, unpaid, late
    static const Tone bad;     // refused, stopped or missed: rejected, suspended, overdue
    static const Tone info;    // informational or in progress elsewhere: live, this computer
    static const Tone neutral; // closed, and anything not recognised

    friend bool operator==(const Tone&, const Tone&) = default;
};

inline const Tone Tone::green{Brand::greenSoft, Brand::green};
inline const Tone Tone::amber{Brand::amberSoft, Brand::amber};
inline const Tone Tone::orange{Brand::orangeSoft, Brand::orange};
inline const Tone Tone::red{Brand::redSoft, Brand::errorRed};
inline const Tone Tone::blue{Brand::blueSoft, Brand::blue};
inline const Tone Tone::sky{Brand::skySoft, Brand::sky};
inline const Tone Tone::purple{Brand::purpleSoft, Brand::purple};
inline const Tone Tone::ink{Brand::inkSoft, Brand::ink};
inline const Tone Tone::grey{Brand::shade, Brand::muted};
inline const Tone Tone::good = Tone::green;
inline const Tone Tone::warn = Tone::orange;
inline const Tone Tone::bad = Tone::red;
inline const Tone Tone::info = Tone::blue;
inline const Tone Tone::neutral = Tone::grey;
