// SPDX-License-Identifier: Apache-2.0
// What the PDF operators of a stream's pdf passages and statements do to
// the text that follows them: the font and size (Tf), the leading (TL, TD),
// the character and word spacing (Tc, Tw, "), and the horizontal scaling
// (Tz), which set its widths and lines; and, for text that continues in a
// new text object, the operators that set that state and the colours again.
#pragma once

#include "fontmetrics.h"

#include <string>
#include <string_view>

namespace kordoc::text {

// How text is measured where it stands.
struct TextStyle {
    int font = helvetica;
    double size = 10;
    double charSpacing = 0, wordSpacing = 0;
    double scale = 1;  // Tz / 100
    bool operator==(const TextStyle &) const = default;
};

class TextState {
public:
    TextStyle style;
    double leading = 12;

    // Follows the operators of a passage or statement, as a reader would.
    void apply(std::string_view operators);

    // Operators that set again the text state and colours that apply()
    // followed so far (empty when none was set): a continuation of the text
    // in another form starts with them.
    std::string replay() const;

private:
    void op(std::string_view name, const std::string_view *operands, int count);

    // The last operators seen of each kind, as written ("/F5 12 Tf").
    std::string font_, leading_, charSpacing_, wordSpacing_, scale_, rise_, render_;
    std::string fillSpace_, fill_, strokeSpace_, stroke_;
};

// A number as operators take it: at most three decimals, no "-0".
void appendPoints(std::string &out, double value);

}  // namespace kordoc::text
