// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace varnetta {

// The program's arguments, its name first, as UTF-8 texts: argv as given on
// POSIX; on Windows the wide command line, which holds every character of a
// name, where argv has only what the ANSI code page can.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace varnetta
