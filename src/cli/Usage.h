// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace varnetta {

inline constexpr int kExitUsage = 2;

// Prints "varnetta-cli: <message>" and a pointer to --help on standard error.
void ReportUsageError(std::string_view message);

}  // namespace varnetta
