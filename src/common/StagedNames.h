// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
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
  // when none can be made, or once the files have been removed, and then
  // why in *failure when it is given. The first time it makes one in a
  // folder, it removes what killed runs left staged there.
  int Make(const std::filesystem::path& dir, std::filesystem::path& name, std::string* failure = nullptr);
  void Remove(const std::filesystem::path& name);
  // Removes every file named, and forgets the names.
  void RemoveAllFiles();

 private:
  std::mutex mutex_;
  bool ending_ = false;
  std::vector<std::filesystem::path> names_;
  std::vector<std::filesystem::path> foldersCleared_;
};

// The one list of the process.
StagedNames& Staged();

// Makes a new file of a random temporary name in dir, that name in name, and
// returns its descriptor, or -1 and the system's reason in failure.
int CreateTemporaryFile(const std::filesystem::path& dir, std::filesystem::path& name, std::string& failure);

// Whether a file name is one CreateTemporaryFile gives.
bool IsStagedFileName(const std::string& fileName);

// Creates the file exclusively, with the mode a new file of the user's gets,
// and returns its descriptor, held under a lock while it is open so that
// other processes see it is in use; -1 when it cannot, with nameTaken
// telling whether something had the name and failure the system's reason.
// Each platform has its own.
int CreateNewFile(const std::filesystem::path& name, bool& nameTaken, std::string& failure);

// Removes the staged files in dir that no process holds any more: those a
// killed run left. A file another run is writing is never removed. Each
// platform has its own.
void RemoveAbandonedStagedFiles(const std::filesystem::path& dir);

}  // namespace varnetta
