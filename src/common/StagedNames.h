// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

namespace varnetta {

// The temporary names of the staged output files that exist, so that an exit
// which skips the destructors can still remove them. Any thread may use it.
class StagedNames {
 public:
  void Add(const std::filesystem::path& name);
  void Remove(const std::filesystem::path& name);
  // Removes every file named, and forgets the names.
  void RemoveAllFiles();

 private:
  std::mutex mutex_;
  std::vector<std::filesystem::path> names_;
};

// The one list of the process.
StagedNames& Staged();

}  // namespace varnetta
