#pragma once
// The app's look in one place: the colours that carry meaning, the font roles,
// the icon font and the application style sheet. Pages ask for these, never for
// colour literals of their own.

#include "orlavi_export.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QApplication;
class QLabel;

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
inline const QColor divider{0xE9, 0xEB, 0xF3};    // dividers between rows

// Loads the bundled fonts (Inter, Plus Jakarta Sans as "Jakarta", Material Icons).
// Safe to call more than once; tests call it too so text metrics match the program's.
ORLAVI_EXPORT void loadFonts();

// Font roles. `Jakarta` is for the titles of page headers only.
QString bodyFamily();
QString headingFamily();
QFont body(qreal pixelSize = 14, QFont::Weight weight = QFont::Normal);
QFont heading(qreal pixelSize, QFont::Weight weight = QFont::Bold);

// A Material icon by name ("notifications", "school"), drawn from the icon font.
QIcon icon(const QString& name, const QColor& color = Brand::muted, int size = 24);
QFont iconFont(int pixelSize = 24);
// A label showing one Material icon glyph.
QLabel* iconLabel(const QString& name, const QColor& color, int pixelSize, QWidget* parent = nullptr);

// Applies the theme (fonts, palette, style sheet) to the whole application.
ORLAVI_EXPORT void apply(QApplication& app);

// "#RRGGBB" for style sheets.
inline QString css(const QColor& c) { return c.name(QColor::HexRgb); }

} // namespace Brand
