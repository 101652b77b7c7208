// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "results/LogFiles.h"

namespace varnetta {

// The recording under work: its path as queued, its directory, where its
// tape files are written, and its log files.
struct RecordingLocation {
  std::filesystem::path path;
  std::filesystem::path dir;
  RecordingLogs logs;
};

// Where the recording at path lies and its outputs go: beside it, or into
// outputDir when one is given (the logs keep their names there).
inline RecordingLocation LocateRecording(const std::filesystem::path& path,
                                         const std::filesystem::path& outputDir = {}) {
  if (outputDir.empty() || outputDir.lexically_normal() == path.parent_path().lexically_normal()) {
    return {path, path.parent_path(), LogsBeside(path)};
  }
  return {path, outputDir, LogsIn(outputDir, path)};
}

}  // namespace varnetta
