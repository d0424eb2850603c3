// SPDX-License-Identifier: Apache-2.0
#include "fontmetrics.h"

namespace kordoc::text {

// Only /F followed by one or two digits naming 1 to 14, with no leading zero, is taken; /F0, /F07,
// /F15 and /F1x all measure as Helvetica.
int fontNumber(std::string_view name)
{
    if (name.size() < 3 || name.size() > 4 || name[0] != '/' || name[1] != 'F')
        return helvetica;
    int n = 0;
    for (char c : name.substr(2)) {
        if (c < '0' || c > '9')
            return helvetica;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 14 && name[2] != '0' ? n : helvetica;
}

}  // namespace kordoc::text
