// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFileWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "common/PathText.h"
#include "common/TextFormat.h"

namespace varnetta {

namespace {

namespace fs = std::filesystem;

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, CloseFile>;

struct TempFile {
  fs::path path;
  std::FILE* file = nullptr;
};

// A new file beside path under a name no one else uses: created exclusively,
// with another random name when that one is taken.
TempFile CreateTempBeside(const fs::path& path) {
  constexpr int kAttempts = 16;
  std::random_device random;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    fs::path candidate = path;
    candidate += FormatText(".%08x.tmp", static_cast<unsigned>(random()));
    errno = 0;
    if (std::FILE* file = std::fopen(candidate.c_str(), "wbx")) return {candidate, file};
    if (errno != EEXIST) break;
  }
  return {};
}

// 0 when all of contents was written from the file's start, else the error.
int WriteFromStart(std::FILE* file, std::string_view contents) {
  std::rewind(file);
  errno = 0;
  if (std::fwrite(contents.data(), 1, contents.size(), file) != contents.size() || std::fflush(file) != 0) {
    return errno != 0 ? errno : EIO;
  }
  return 0;
}

// Closes the file; 0 when it and everything written before went well.
int Close(std::FILE* file, int error) {
  errno = 0;
  if (std::fclose(file) != 0 && error == 0) return errno != 0 ? errno : EIO;
  return error;
}

// The whole content of a file opened for reading, from its start.
std::optional<std::string> ReadAll(std::FILE* file) {
  std::string contents;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, count);
  if (std::ferror(file)) return std::nullopt;
  return contents;
}

// Makes the file hold exactly contents; 0 when it does, else the error.
int Overwrite(std::FILE* file, std::string_view contents) {
  if (const int error = WriteFromStart(file, contents)) return error;
  if (::ftruncate(::fileno(file), static_cast<off_t>(contents.size())) != 0) return errno;
  return ::fsync(::fileno(file)) == 0 ? 0 : errno;
}

}  // namespace

int ReplaceAtomically(const fs::path& path, std::string_view contents, std::optional<mode_t> mode) {
  const TempFile temp = CreateTempBeside(path);
  if (temp.file == nullptr) return errno != 0 ? errno : EEXIST;
  int error = mode && ::fchmod(::fileno(temp.file), *mode) != 0 ? errno : 0;
  if (error == 0) error = WriteFromStart(temp.file, contents);
  error = Close(temp.file, error);
  if (error == 0 && std::rename(temp.path.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temp.path.c_str());
  return error;
}

std::optional<std::string> WriteInPlaceAfterBackup(const fs::path& path, std::string_view contents,
                                                   const struct stat& seen, const std::string& called) {
  const int descriptor = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return FormatText("cannot open %s: %s", called.c_str(), std::strerror(errno));
  const OpenFile file(::fdopen(descriptor, "r+b"));
  if (!file) {
    const int error = errno;
    ::close(descriptor);
    return FormatText("cannot open %s: %s", called.c_str(), std::strerror(error));
  }
  // Unbuffered, so that a failed write leaves nothing behind to be written later.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  struct stat now {};
  if (::fstat(descriptor, &now) != 0 || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino) {
    return FormatText("%s changed while it was being saved", called.c_str());
  }
  const std::optional<std::string> old = ReadAll(file.get());
  if (!old) return FormatText("cannot read %s: %s", called.c_str(), std::strerror(errno));
  fs::path backup = path;
  backup += ".bak";
  const std::string backupText = Utf8FromPath(backup);
  if (const int error = ReplaceAtomically(backup, *old, now.st_mode & 07777)) {
    return FormatText("cannot make the backup copy %s: %s", backupText.c_str(), std::strerror(error));
  }

  const int error = Overwrite(file.get(), contents);
  if (error == 0) return std::nullopt;
  const bool restored = Overwrite(file.get(), *old) == 0;
  return FormatText("cannot write %s in place: %s; %s %s", called.c_str(), std::strerror(error),
                    restored ? "its old content is kept, and copied into" : "its old content is in",
                    backupText.c_str());
}

}  // namespace varnetta
