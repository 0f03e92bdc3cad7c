#pragma once
// The few fixed sizes the dashboard kit shares. Its tones and colours are the
// theme's (Tone, Brand).

#include "ui/theme.h"

namespace DashMetrics {
inline constexpr int cardRadius = 14; // figure cards and panels
} // namespace DashMetrics
