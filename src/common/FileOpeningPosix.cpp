// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FileOpening.h"

namespace varnetta {

// The "x" in "wbx" makes fopen fail rather than truncate when the name already exists.
std::FILE* OpenForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

std::FILE* CreateNewFile(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wbx"); }

}  // namespace varnetta
