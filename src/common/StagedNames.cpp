// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/StagedNames.h"

#include <algorithm>
#include <random>
#include <system_error>
#include <utility>

#include "common/OutputFiles.h"
#include "common/TextFormat.h"

namespace varnetta {

int StagedNames::Make(const std::filesystem::path& dir, std::filesystem::path& name) {
  std::lock_guard lock(mutex_);
  if (ending_) return -1;
  const int descriptor = CreateTemporaryFile(dir, name);
  if (descriptor >= 0) names_.push_back(name);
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

int CreateTemporaryFile(const std::filesystem::path& dir, std::filesystem::path& name) {
  constexpr int kAttempts = 16;
  std::random_device random;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = dir / FormatText(".varnetta-%08x.part", static_cast<unsigned>(random()));
    bool nameTaken = false;
    const int descriptor = CreateNewFile(name, nameTaken);
    if (descriptor >= 0 || !nameTaken) return descriptor;
  }
  return -1;
}

StagedNames& Staged() {
  static StagedNames names;
  return names;
}

std::optional<StagedFile> StagedFile::Create(const std::filesystem::path& dir) {
  std::filesystem::path temporary;
  const int descriptor = Staged().Make(dir, temporary);
  if (descriptor < 0) return std::nullopt;
  return StagedFile(descriptor, std::move(temporary));
}

StagedFile::StagedFile(int descriptor, std::filesystem::path temporary)
    : descriptor_(descriptor), temporary_(std::move(temporary)) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), temporary_(std::exchange(other.temporary_, {})) {}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Forget() {
  Staged().Remove(temporary_);
  temporary_.clear();
}

void RemoveStagedFiles() { Staged().RemoveAllFiles(); }

}  // namespace varnetta
