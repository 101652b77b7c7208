// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/OutputFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "common/ClassicLocale.h"
#include "common/StagedNames.h"

namespace varnetta {

namespace {

constexpr const char* kSymbolicLink = "it is a symbolic link";
constexpr const char* kNotRegular = "it is not a regular file";

// In English, as the texts of its own are.
std::string ErrorText(int error) {
  const ClassicLocale classic;
  return std::strerror(error);
}

// Why a file that exists under path is not one to append to; nothing when it
// is a regular file or nothing is there.
std::optional<std::string> ProblemOfWhatIsThere(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return ErrorText(errno);
  }
  if (S_ISLNK(status.st_mode)) return kSymbolicLink;
  if (!S_ISREG(status.st_mode)) return kNotRegular;
  return std::nullopt;
}

bool WriteAll(int descriptor, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(descriptor, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::optional<std::string> AppendToRegularFile(const std::filesystem::path& path, std::string_view bytes) {
  // Looking first spares a device the open; the checks after the open catch
  // whatever took the name meanwhile.
  if (std::optional<std::string> problem = ProblemOfWhatIsThere(path)) return problem;
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) return errno == ELOOP ? std::string(kSymbolicLink) : ErrorText(errno);
  struct stat status {};
  std::optional<std::string> problem;
  if (::fstat(descriptor, &status) != 0) {
    problem = ErrorText(errno);
  } else if (!S_ISREG(status.st_mode)) {
    problem = kNotRegular;
  } else if (!WriteAll(descriptor, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
    problem = ErrorText(errno);
  }
  if (::close(descriptor) != 0 && !problem) problem = ErrorText(errno);
  return problem;
}

// Not mkstemp, whose files are for their owner's eyes only: the outputs are
// the user's files like any other.
int CreateNewFile(const std::filesystem::path& name, bool& nameTaken, std::string& failure) {
  const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  nameTaken = descriptor < 0 && errno == EEXIST;
  if (descriptor < 0) {
    failure = ErrorText(errno);
    return -1;
  }
  // Where the file system has no locks the age of the file alone tells.
  ::flock(descriptor, LOCK_EX | LOCK_NB);
  return descriptor;
}

void RemoveAbandonedStagedFiles(const std::filesystem::path& dir) {
  // A file is locked from just after its creation until it is published or
  // removed; one younger than this may still be in that first instant.
  constexpr time_t kYoungestAbandoned = 10;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir, error)) {
    if (!IsStagedFileName(entry.path().filename().string())) continue;
    const int descriptor = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    struct stat opened {};
    struct stat named {};
    const bool abandoned = ::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
                           ::time(nullptr) - opened.st_mtime >= kYoungestAbandoned &&
                           ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::lstat(entry.path().c_str(), &named) == 0 &&
                           named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
    if (abandoned) ::unlink(entry.path().c_str());
    ::close(descriptor);
  }
}

void StagedFile::Discard() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  Forget();
}

// The descriptor stays open, and the file locked, until it is published.
bool StagedFile::Write(std::span<const std::uint8_t> bytes) {
  if (descriptor_ < 0) return false;
  const bool written = WriteAll(descriptor_, bytes.data(), bytes.size()) && ::fsync(descriptor_) == 0;
  if (!written) failure_ = ErrorText(errno);
  return written;
}

StagedFile::Publication StagedFile::Publish(const std::filesystem::path& path) {
  if (temporary_.empty()) return Publication::Failed;
  // A hard link refuses a name that is taken; where the file system has no
  // hard links, a rename that refuses to replace does the same.
  int result = ::link(temporary_.c_str(), path.c_str());
  if (result != 0 && errno != EEXIST) {
    result = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (result == 0) {
      ::close(descriptor_);
      descriptor_ = -1;
      Forget();  // the rename took the temporary name away
      return Publication::Published;
    }
  }
  if (result != 0 && errno == EEXIST) return Publication::NameTaken;
  if (result != 0) {
    failure_ = ErrorText(errno);
    return Publication::Failed;
  }
  Discard();
  return Publication::Published;
}

}  // namespace varnetta
