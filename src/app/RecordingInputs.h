// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnetta {

// One recording to decode, and the folder its outputs go to (empty: beside it).
struct QueuedInput {
  std::string path;
  std::filesystem::path outputDir;
};

struct ExpandedInputs {
  std::vector<QueuedInput> recordings;
  std::vector<std::string> emptyFolders;  // folders given that hold no recording
};

// The recordings the arguments name, as absolute paths: a file as it is
// (the reader tells when it is no recording), a folder as the files in it
// whose extensions name a format the program reads, sorted by name, and
// with recursive those of its sub-folders too. With an output folder every
// output goes there; with recursive, a sub-folder's recordings go to the
// same sub-folder under it, so that recordings of one name in different
// folders never share a log.
ExpandedInputs ExpandInputs(const std::vector<std::string>& inputs, bool recursive,
                            const std::optional<std::filesystem::path>& outputDir);

}  // namespace varnetta
