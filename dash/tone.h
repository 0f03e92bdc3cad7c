#pragma once
// The dashboards' colour pairs and the few fixed colours and sizes the kit shares.

#include <QColor>

// A colour pair: `bg` for the light background of an icon box, `fg` for the
// icon and any matching text.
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

    friend bool operator==(const Tone&, const Tone&) = default;
};

inline const Tone Tone::green{QColor(0xE6, 0xF4, 0xEE), QColor(0x12, 0x62, 0x45)};
inline const Tone Tone::amber{QColor(0xFF, 0xF4, 0xDF), QColor(0xA1, 0x5C, 0x07)};
inline const Tone Tone::orange{QColor(0xFE, 0xF0, 0xE7), QColor(0xB9, 0x40, 0x0A)};
inline const Tone Tone::red{QColor(0xFD, 0xEB, 0xEC), QColor(0xB4, 0x23, 0x18)};
inline const Tone Tone::blue{QColor(0xE8, 0xED, 0xFB), QColor(0x1D, 0x47, 0xB0)};
inline const Tone Tone::sky{QColor(0xE3, 0xF2, 0xFA), QColor(0x0E, 0x7F, 0xB8)};
inline const Tone Tone::purple{QColor(0xF2, 0xEB, 0xF7), QColor(0x6B, 0x3B, 0x86)};
inline const Tone Tone::ink{QColor(0xE9, 0xEA, 0xF3), QColor(0x14, 0x1B, 0x4D)};

namespace DashColours {
inline const QColor faint{0x8A, 0x90, 0xA6};      // notes under figures, chart axis labels
inline const QColor lightIcon{0xB4, 0xB9, 0xCC};  // the icon of an empty note
inline const QColor track{0xED, 0xEF, 0xF6};      // the unfilled part of meters
inline const QColor tooltip{0x14, 0x1B, 0x4D};    // chart tooltip box
inline const QColor chartGrid{0xE9, 0xEB, 0xF3};  // chart grid lines, the empty ring
} // namespace DashColours

namespace DashMetrics {
inline constexpr int cardRadius = 14; // figure cards and panels
} // namespace DashMetrics
