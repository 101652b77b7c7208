// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/StagedNames.h"

#include <algorithm>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/OutputFiles.h"
#include "common/TextFormat.h"

namespace varnetta {

// The lock is held across creating the file and recording its name, so RemoveAllFiles cannot run
// between the two; once ending_ is set, nothing is created and why keeps the ending text.
int StagedNames::Make(const std::filesystem::path& dir, std::filesystem::path& name, std::string* failure) {
  std::lock_guard lock(mutex_);
  std::string why = "the program is ending";
  int descriptor = -1;
  if (!ending_) {
    // A folder is swept of abandoned staged files only before its first file is made, so no folder
    // is swept twice in one run.
    if (std::find(foldersCleared_.begin(), foldersCleared_.end(), dir) == foldersCleared_.end()) {
      RemoveAbandonedStagedFiles(dir);
      foldersCleared_.push_back(dir);
    }
    descriptor = CreateTemporaryFile(dir, name, why);
  }
  // Only a file that was actually created is recorded; on failure, name may still hold a tried
  // name that belongs to something else.
  if (descriptor >= 0) names_.push_back(name);
  if (descriptor < 0 && failure != nullptr) *failure = why;
  return descriptor;
}

// Forgets the name without removing the file; a name that is not in the list is ignored.
void StagedNames::Remove(const std::filesystem::path& name) {
  std::lock_guard lock(mutex_);
  const auto found = std::find(names_.begin(), names_.end(), name);
  if (found != names_.end()) names_.erase(found);
}

// Setting ending_ under the same lock makes every later Make fail, so no file can appear after
// this sweep.
void StagedNames::RemoveAllFiles() {
  std::lock_guard lock(mutex_);
  for (const std::filesystem::path& name : names_) {
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
  }
  names_.clear();
  ending_ = true;
}

namespace {

constexpr std::string_view kStagedPrefix = ".varnetta-";
constexpr std::string_view kStagedSuffix = ".part";

}  // namespace

int CreateTemporaryFile(const std::filesystem::path& dir, std::filesystem::path& name, std::string& failure) {
  // A name that something else already holds is retried with new random bits, up to kAttempts
  // times; any other failure returns at once.
  constexpr int kAttempts = 16;
  std::random_device random;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // The name is kStagedPrefix, then eight hex digits of a random value, then kStagedSuffix,
    // which is the shape IsStagedFileName accepts.
    name = dir / FormatText("%.*s%08x%.*s", static_cast<int>(kStagedPrefix.size()), kStagedPrefix.data(),
                            static_cast<unsigned>(random()), static_cast<int>(kStagedSuffix.size()),
                            kStagedSuffix.data());
    bool nameTaken = false;
    const int descriptor = CreateNewFile(name, nameTaken, failure);
    if (descriptor >= 0 || !nameTaken) return descriptor;
  }
  failure = "no free temporary name";
  return -1;
}

bool IsStagedFileName(const std::string& fileName) {
  // Checks only the length and both ends, not that the middle eight characters are hex digits.
  return fileName.size() == kStagedPrefix.size() + 8 + kStagedSuffix.size() && fileName.starts_with(kStagedPrefix) &&
         fileName.ends_with(kStagedSuffix);
}

// A function-local static, so the list is built once, on first use, even when several threads
// reach it.
StagedNames& Staged() {
  static StagedNames names;
  return names;
}

std::optional<StagedFile> StagedFile::Create(const std::filesystem::path& dir, std::string* failure) {
  std::filesystem::path temporary;
  const int descriptor = Staged().Make(dir, temporary, failure);
  // No StagedFile is made without a descriptor; failure, when given, already holds the reason.
  if (descriptor < 0) return std::nullopt;
  return StagedFile(descriptor, std::move(temporary));
}

StagedFile::StagedFile(int descriptor, std::filesystem::path temporary)
    : descriptor_(descriptor), temporary_(std::move(temporary)) {}

// The moved-from object is left with descriptor -1 and an empty path.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), temporary_(std::exchange(other.temporary_, {})) {}

StagedFile::~StagedFile() { Discard(); }

// Drops the name from the process list and clears temporary_, so RemoveStagedFiles no longer
// deletes that path.
void StagedFile::Forget() {
  Staged().Remove(temporary_);
  temporary_.clear();
}

// After this, every StagedFile::Create fails, because Make sees ending_.
void RemoveStagedFiles() { Staged().RemoveAllFiles(); }

}  // namespace varnetta
