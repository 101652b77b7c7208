// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace varnetta {

// printf-style formatting into a std::string, always as in the "C" locale:
// a number's decimal point is '.' whatever locale the process is in. The
// log formats (%o, %9d, %02d, %.2f) are the printf ones, so the C formatter
// is used.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace varnetta
