#pragma once

#include <filesystem>

namespace varnetta {

// Whether a file's extension, in any letter case, names a format the
// program reads: what a folder given to decode is searched for.
bool HasRecordingExtension(const std::filesystem::path& path);

}  // namespace varnetta
