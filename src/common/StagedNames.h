// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

namespace varnetta {

// What StagedFile does alike on every platform is in StagedNames.cpp.

// The temporary names of the staged output files that exist, so that an exit
// which skips the destructors can still remove them. Any thread may use it.
// A file is made and named under one lock, so that removing them all never
// misses one that another thread is making; none is made after that.
class StagedNames {
 public:
  // Makes a new file in dir (CreateTemporaryFile) and keeps its name; -1
  // when none can be made, or once the files have been removed.
  int Make(const std::filesystem::path& dir, std::filesystem::path& name);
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

// Makes a new file of a random temporary name in dir, that name in name, and
// returns its descriptor, or -1.
int CreateTemporaryFile(const std::filesystem::path& dir, std::filesystem::path& name);

// Creates the file exclusively, with the mode a new file of the user's gets,
// and returns its descriptor; -1 when it cannot, with nameTaken telling
// whether something had the name. Each platform has its own.
int CreateNewFile(const std::filesystem::path& name, bool& nameTaken);

}  // namespace varnetta
