// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnetta {

// The two ways the settings file is written, once SaveSettingsFile has
// chosen one.

// Puts a new file holding contents in place of path by rename, so that path
// names either what it named before or the whole new content. The new file
// gets `mode` when given, else the permissions a new file gets. 0 when done,
// else the system's error number, with no temporary file left.
int ReplaceAtomically(const std::filesystem::path& path, std::string_view contents, std::optional<mode_t> mode);

// Overwrites the regular file at path (seen as `seen`, not a symbolic link)
// with contents, keeping its identity and so every other name it has, after
// copying its old content into <path>.bak. The old content is written back
// when the new cannot be. Nothing when done, otherwise why not, with the
// file called `called`.
std::optional<std::string> WriteInPlaceAfterBackup(const std::filesystem::path& path, std::string_view contents,
                                                   const struct stat& seen, const std::string& called);

}  // namespace varnetta
