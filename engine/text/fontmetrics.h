// SPDX-License-Identifier: Apache-2.0
// The widths of the fourteen standard fonts, as readers draw Tj text in
// them: the twelve text fonts in WinAnsiEncoding (Windows-1252), Symbol and
// ZapfDingbats in their own codes, without kerning. The tables are made by
// scripts/font-widths.py from the fonts' AFM metrics (standardwidths.cpp).
#pragma once

#include <cstdint>
#include <string_view>

namespace kordoc::text {

// Glyph widths in thousandths of the font size, by font (/F1 to /F14, the
// order of the engine's font objects) and byte.
extern const std::uint16_t standardWidths[14][256];
// The lowest point any glyph of the font reaches below the baseline, in
// thousandths of the font size (negative).
extern const std::int16_t standardDescents[14];

// /F9, the font every text object starts in.
inline constexpr int helvetica = 9;

// The font a /Name of a Tf operator stands for: /F1 to /F14; any other name
// (a font of a definitions file, say) is measured as Helvetica.
int fontNumber(std::string_view name);

inline double descent(int font, double size) { return -standardDescents[font - 1] * size / 1000; }

}  // namespace kordoc::text
