// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/OutputFiles.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#include "common/StagedNames.h"
#include "common/WindowsErrors.h"

namespace varnetta {

namespace {

constexpr const char* kSymbolicLink = "it is a symbolic link";
constexpr const char* kNotRegular = "it is not a regular file";

// Why what is under path is not a file to append to; nothing when it is a
// plain file or nothing is there. Links and junctions are reparse points.
std::optional<std::string> ProblemOfWhatIsThere(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return WindowsErrorText(error);
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return kSymbolicLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kNotRegular;
  return std::nullopt;
}

// Why the opened file is not one to append to: a device such as NUL or CON
// opens like a file.
std::optional<std::string> ProblemOfOpened(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return kNotRegular;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return WindowsErrorText(GetLastError());
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return kSymbolicLink;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kNotRegular;
  return std::nullopt;
}

bool WriteAll(HANDLE file, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(count, 1U << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes, piece, &written, nullptr) || written == 0) return false;
    bytes += written;
    count -= written;
  }
  return true;
}

bool WriteAll(int descriptor, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const auto piece = static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX));
    const int written = _write(descriptor, bytes, piece);
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}


}  // namespace

std::optional<std::string> AppendToRegularFile(const std::filesystem::path& path, std::string_view bytes) {
  if (std::optional<std::string> problem = ProblemOfWhatIsThere(path)) return problem;
  // Append-only access makes every write land at the end, as O_APPEND does.
  const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return WindowsErrorText(GetLastError());
  std::optional<std::string> problem = ProblemOfOpened(file);
  if (!problem && !WriteAll(file, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
    problem = WindowsErrorText(GetLastError());
  }
  if (!CloseHandle(file) && !problem) problem = WindowsErrorText(GetLastError());
  return problem;
}

// An open file is its own lock: RemoveAbandonedStagedFiles opens with no
// sharing, which fails while the file is open here.
int CreateNewFile(const std::filesystem::path& name, bool& nameTaken, std::string& failure) {
  // Shared for deletion, so that RemoveStagedFiles can remove it while it is
  // open.
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    nameTaken = error == ERROR_FILE_EXISTS;
    failure = WindowsErrorText(error);
    return -1;
  }
  nameTaken = false;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(file);
    DeleteFileW(name.c_str());
  }
  return descriptor;
}

void RemoveAbandonedStagedFiles(const std::filesystem::path& dir) {
  // A staged file is closed for the instant between its writing and its
  // naming; one written as recently as this may be in that instant.
  constexpr ULONGLONG kYoungestAbandoned = 10ULL * 10'000'000;  // in 100 ns
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir, error)) {
    if (!IsStagedFileName(entry.path().filename().string())) continue;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(entry.path().c_str(), GetFileExInfoStandard, &data)) continue;
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) continue;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](FILETIME time) { return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime; };
    if (ticks(now) - ticks(data.ftLastWriteTime) < kYoungestAbandoned) continue;
    const HANDLE file = CreateFileW(entry.path().c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
}

void StagedFile::Discard() {
  if (descriptor_ >= 0) _close(descriptor_);
  descriptor_ = -1;
  if (temporary_.empty()) return;
  _wunlink(temporary_.c_str());
  Forget();
}

bool StagedFile::Write(std::span<const std::uint8_t> bytes) {
  if (descriptor_ < 0) return false;
  const bool written = WriteAll(descriptor_, bytes.data(), bytes.size()) && _commit(descriptor_) == 0;
  if (!written) failure_ = std::strerror(errno);
  const bool closed = _close(descriptor_) == 0;
  if (written && !closed) failure_ = std::strerror(errno);
  descriptor_ = -1;
  return written && closed;
}

StagedFile::Publication StagedFile::Publish(const std::filesystem::path& path) {
  if (temporary_.empty()) return Publication::Failed;
  // Without MOVEFILE_REPLACE_EXISTING the rename refuses a name that is taken.
  if (MoveFileExW(temporary_.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
    Forget();
    return Publication::Published;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Publication::NameTaken;
  failure_ = WindowsErrorText(error);
  return Publication::Failed;
}

}  // namespace varnetta
