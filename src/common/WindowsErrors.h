// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace varnetta {

// The system's English description of a Windows error code (GetLastError),
// as UTF-8 without the final full stop and line end: "Access is denied".
std::string WindowsErrorText(unsigned long error);

}  // namespace varnetta
