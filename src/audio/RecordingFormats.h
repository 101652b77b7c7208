// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace varnetta {

// Whether a file's extension, in any letter case, names a format the
// program reads: what a folder given to decode is searched for.
bool HasRecordingExtension(const std::filesystem::path& path);

// Those extensions, lower case with their dot, for a file chooser's filter.
std::span<const std::string_view> RecordingExtensions();

}  // namespace varnetta
