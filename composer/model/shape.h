// SPDX-License-Identifier: Apache-2.0
// Where and how a snippet number is placed, and the fact it was read from.
#pragma once

#include "model/geometry.h"

#include <QString>

#include <array>
#include <optional>

namespace composer {

// A snippet fact exactly as the engine handed it over when a sim was read
// back: what Save and Create PDF hand back as long as the user leaves it.
struct SnippetFact {
    std::array<double, 4> box{};     // x1, y1, x2, y2 (a picture: x1, y1, pixel width, pixel height)
    std::array<double, 6> matrix{};  // a, b, c, d, e, f
    bool operator==(const SnippetFact &) const = default;
};

// Where and how a snippet number is placed. A sim gives a number one fact,
// so every page that shows the number shows it alike: the shape belongs to
// the number, not to one window.
struct Shape {
    // Text snippets: the box's place (from the page's bottom-left corner)
    // and size. Pictures: the place only; their size is the picture's.
    Inches at;
    // Pictures: points per pixel across and up (the matrix's a and d), so
    // a picture prints pixels x scale / 72 inches wide.
    double scaleX = 1;
    double scaleY = 1;
    // Rotation in degrees as text; a text that does not convert counts as 0.
    QString angle = QStringLiteral("00.0");
    // Rotated snippets show a pale green bar.
    bool rotated = false;
    // The reuse flag, 1 to repeat the snippet on generated pages. The engine
    // keeps one fact per number, so it is one flag per number as well.
    QString reloc = QStringLiteral("0");
    // What was read back, and which of it the user has changed since: a
    // move changes only the matrix's translation, a resize only the box
    // (and a picture's scale), a turn the rest of the matrix.
    std::optional<SnippetFact> read;
    bool moved = false;
    bool resized = false;
    bool turned = false;

    // The angle in degrees; a text that does not convert counts as 0.
    double degrees() const;
    bool operator==(const Shape &) const = default;
};

}  // namespace composer
