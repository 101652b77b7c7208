// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/StagedNames.h"

#include <algorithm>
#include <system_error>

namespace varnetta {

int StagedNames::Make(const std::function<int(std::filesystem::path& name)>& make) {
  std::lock_guard lock(mutex_);
  if (ending_) return -1;
  std::filesystem::path name;
  const int descriptor = make(name);
  if (descriptor >= 0) names_.push_back(std::move(name));
  return descriptor;
}

void StagedNames::Remove(const std::filesystem::path& name) {
  std::lock_guard lock(mutex_);
  const auto found = std::find(names_.begin(), names_.end(), name);
  if (found != names_.end()) names_.erase(found);
}

void StagedNames::RemoveAllFiles() {
  std::lock_guard lock(mutex_);
  for (const std::filesystem::path& name : names_) {
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
  }
  names_.clear();
  ending_ = true;
}

StagedNames& Staged() {
  static StagedNames names;
  return names;
}

}  // namespace varnetta
