// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ProgramArguments.h"

namespace varnetta {

// Copies each of the argc texts of argv as it stands, without converting any encoding.
std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

}  // namespace varnetta
