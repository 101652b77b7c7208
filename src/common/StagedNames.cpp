// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/StagedNames.h"

#include <algorithm>
#include <system_error>

namespace varnetta {

void StagedNames::Add(const std::filesystem::path& name) {
  std::lock_guard lock(mutex_);
  names_.push_back(name);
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
}

StagedNames& Staged() {
  static StagedNames names;
  return names;
}

}  // namespace varnetta
