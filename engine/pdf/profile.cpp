// SPDX-License-Identifier: Apache-2.0
#include "profile.h"

namespace kordoc::pdf {

// The library's profile: no console, so no progress texts, and a sound dictionary that also names
// one channel and eight bits per sample.
Profile Profile::library()
{
    return Profile{
        "2.02",
        "<</Type /Annot /Subtype /Link /Rect [%0.2f %0.2f %0.2f %0.2f] % /C [1 0 0.5] /A   <<\n"
        "   /Type /Action /S /Sound \n   /Sound  % 0 R  >>\n>>",
        "<< /Type /Sound /R % /C 1 /B 8 /E /% /Length % >>\nstream\n",
        nullptr,
    };
}

// The generator's profile differs from the library's in three ways: an older version text, a sound
// action marked synchronous, and progress going to the given console.
Profile Profile::generator(Console *console)
{
    return Profile{
        "2.01",
        "<</Type /Annot /Subtype /Link /Rect [%0.2f %0.2f %0.2f %0.2f] % /C [1 0 0.5] /A   <<\n"
        "   /Type /Action /S /Sound /Synchronous true\n   /Sound % 0 R >>\n>>",
        "<< /Type /Sound /R % /E /% /Length % >>\nstream\n",
        console,
    };
}

}  // namespace kordoc::pdf
