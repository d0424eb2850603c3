// SPDX-License-Identifier: Apache-2.0
#include "exitstatus.h"

#include "sim/errors.h"

namespace kordoc::korgen {

ExitStatus exitStatusFor(int errorCode)
{
    switch (errorCode) {
    case errc::OutputCreate:
    case errc::OutputWrite:
        return OutputFailed;
    case errc::ImageRead:
    case errc::FileChanged:
        return SourceFileFailed;
    case errc::OutOfMemory:
        return OutOfMemory;
    case errc::TooManyObjects:
        return SimContent;  // the sim asks for more pages than a PDF can hold
    default:
        // Codes below 2000 are about what the sim holds.
        return errorCode >= 1000 && errorCode < 2000 ? SimContent : OtherFailure;
    }
}

}  // namespace kordoc::korgen
