// SPDX-License-Identifier: Apache-2.0
// What a run tells besides the PDF: its progress and its warnings on the
// console, and a count of the warnings, so that a caller can tell a PDF
// made as the sim asks from one made around what could not be made (a
// file that is not there, a wrap statement that does nothing, text its box
// cuts off, a snippet without its object, no page at all).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kordoc {

class Console;

class RunReport {
public:
    explicit RunReport(Console *console = nullptr) : console_(console) {}

    // Progress: said as it is, not counted.
    void say(std::string_view text);
    // A warning: said on a line of its own (after progress marks, which end
    // none) and counted.
    void warn(std::string_view text);
    // A file the sim names that is not there: said once per name, with the
    // line that names it, and counted once.
    void missingFile(std::string_view name, std::string_view line);

    std::uint64_t warnings() const { return warnings_; }
    Console *console() const { return console_; }

private:
    Console *console_;
    bool atLineStart_ = true;
    std::uint64_t warnings_ = 0;
    std::unordered_set<std::string> missing_;
};

}  // namespace kordoc
