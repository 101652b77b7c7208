// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <filesystem>

namespace varnetta {

// Opening files by their path whatever characters it holds (through the wide
// path on Windows). Both give nullptr, with errno set, when that fails.

// An existing file, for reading bytes.
std::FILE* OpenForReading(const std::filesystem::path& path);

// A new file for writing bytes, created exclusively: nullptr when anything
// is there under the name already.
std::FILE* CreateNewFile(const std::filesystem::path& path);

}  // namespace varnetta
