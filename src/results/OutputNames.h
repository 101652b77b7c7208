// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "tape/TapeFile.h"

namespace varnetta {

// The file name under which a tape file is written (before any uniqueness
// number): the converted tape name with white space removed at both ends
// ("noname" when nothing is left: a name of spaces, NULs or control
// characters), each of < > : | ? * and every control character replaced by
// '_', each '/' and '\' by '.', then the suffix and ".bin". The double quote
// stays where the platform allows it: the name then follows the platform's
// rules (PlatformFileName; on Windows also for the double quote, device
// names such as CON and a trailing dot or space).
std::string BinFileName(const TapeName& name, std::string_view suffix);

// The failure-tally label of a failed pass: "Нераспознано" when the header
// was never read, otherwise the converted tape name with white space removed
// at both ends.
std::string FailureLabel(const TapeFields& record);

}  // namespace varnetta
