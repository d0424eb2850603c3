// SPDX-License-Identifier: Apache-2.0
#include "runreport.h"

#include "console.h"

namespace kordoc {

void RunReport::say(std::string_view text)
{
    if (!console_ || text.empty())
        return;
    console_->print(text);
    // Remembers whether the text ended a line, so that a later warning knows whether it must break
    // the line first.
    atLineStart_ = text.back() == '\n';
}

void RunReport::warn(std::string_view text)
{
    // Counted even with no console, so a caller still learns of the warning.
    ++warnings_;
    if (!console_)
        return;
    if (!atLineStart_)
        console_->print("\n");
    console_->print(text);
    console_->print("\n");
    atLineStart_ = true;
}

void RunReport::missingFile(std::string_view name, std::string_view line)
{
    // A name seen before is not inserted again, so each missing name is warned of and counted only
    // once.
    if (!missing_.emplace(name).second)
        return;
    std::string text = "Could not find ";
    text += name;
    text += ", named in\n";
    text += line;
    warn(text);
}

}  // namespace kordoc
