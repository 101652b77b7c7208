// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecordingInputs.h"

#include <algorithm>
#include <system_error>

#include "audio/RecordingFormats.h"
#include "common/PathText.h"

namespace varnetta {

namespace fs = std::filesystem;

namespace {

fs::path Absolute(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  // When fs::absolute fails, the path is kept exactly as given; otherwise "." and ".." steps are
  // folded lexically, so "/in/./a/../b" becomes "/in/b" without touching the disk.
  return error ? path : absolute.lexically_normal();
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  // With the error_code overload, a missing or unreadable path counts as no folder, so
  // ExpandInputs queues it as a file and the reader gives the refusal.
  return fs::is_directory(path, error);
}

bool IsRecordingFile(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.is_regular_file(error) && HasRecordingExtension(entry.path());
}

// The recordings in the folder (and with recursive its sub-folders), by name.
std::vector<fs::path> RecordingsIn(const fs::path& folder, bool recursive) {
  std::vector<fs::path> found;
  std::error_code error;
  // Folders that cannot be opened are skipped; any other error ends the walk, keeping the files
  // found so far.
  const auto options = fs::directory_options::skip_permission_denied;
  if (recursive) {
    for (fs::recursive_directory_iterator it(folder, options, error), end; !error && it != end; it.increment(error)) {
      if (IsRecordingFile(*it)) found.push_back(it->path());
    }
  } else {
    for (fs::directory_iterator it(folder, options, error), end; !error && it != end; it.increment(error)) {
      if (IsRecordingFile(*it)) found.push_back(it->path());
    }
  }
  // Sorting compares whole paths, so with recursive the files of sub-folders fall in among the
  // others by path order.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

ExpandedInputs ExpandInputs(const std::vector<std::string>& inputs, bool recursive,
                            const std::optional<fs::path>& outputDir) {
  ExpandedInputs expanded;
  const fs::path output = outputDir ? Absolute(*outputDir) : fs::path();
  for (const std::string& input : inputs) {
    const fs::path path = Absolute(PathFromUtf8(input));
    if (!IsFolder(path)) {
      expanded.recordings.push_back({Utf8FromPath(path), output});
      continue;
    }
    const std::vector<fs::path> found = RecordingsIn(path, recursive);
    if (found.empty()) expanded.emptyFolders.push_back(Utf8FromPath(path));
    for (const fs::path& recording : found) {
      // Example: folder /in, output /out, recording /in/a/b/x.wav gives within "a/b" and into
      // /out/a/b; without recursive or without an output folder, into stays the output (empty
      // meaning beside the recording).
      const fs::path within = recording.parent_path().lexically_relative(path);
      const fs::path into = output.empty() || !recursive ? output : (output / within).lexically_normal();
      expanded.recordings.push_back({Utf8FromPath(recording), into});
    }
  }
  return expanded;
}

}  // namespace varnetta
