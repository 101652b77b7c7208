// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

namespace varnetta {

// The temporary names of the staged output files that exist, so that an exit
// which skips the destructors can still remove them. Any thread may use it.
// A file is made and named under one lock, so that removing them all never
// misses one that another thread is making; none is made after that.
class StagedNames {
 public:
  // Makes a file with make, which names it and returns its descriptor or -1,
  // and keeps its name; -1 once the files have been removed.
  int Make(const std::function<int(std::filesystem::path& name)>& make);
  void Remove(const std::filesystem::path& name);
  // Removes every file named, and forgets the names.
  void RemoveAllFiles();

 private:
  std::mutex mutex_;
  bool ending_ = false;
  std::vector<std::filesystem::path> names_;
};

// The one list of the process.
StagedNames& Staged();

}  // namespace varnetta
