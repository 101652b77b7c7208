// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ReadOnlyFile.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "common/WindowsErrors.h"

namespace varnetta {

namespace {

HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Why a path could not be opened: a folder is refused as access denied,
// which is not why.
std::string OpenFailureText(const std::filesystem::path& path, DWORD error) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return std::make_error_code(std::errc::is_a_directory).message();
  return WindowsErrorText(error);
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) {
  // A folder is not opened without FILE_FLAG_BACKUP_SEMANTICS; a pipe or a
  // device is opened, and closed again below.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    openFailure_ = OpenFailureText(path, GetLastError());
    return;
  }
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    openFailure_ = kNotARegularFile;
  } else if (!GetFileSizeEx(file, &size)) {
    openFailure_ = WindowsErrorText(GetLastError());
  }
  if (!openFailure_.empty()) {
    CloseHandle(file);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = size.QuadPart;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (IsOpen()) CloseHandle(HandleOf(handle_));
}

ReadExtent ReadOnlyFile::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const {
  ReadExtent extent;
  if (!IsOpen() || position < 0) return extent;
  while (extent.bytes < out.size()) {
    // The offset given with each read makes reads from several threads
    // independent of the handle's own position.
    const std::uint64_t at = static_cast<std::uint64_t>(position) + extent.bytes;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>(out.size() - extent.bytes, std::numeric_limits<DWORD>::max()));
    DWORD read = 0;
    if (!ReadFile(HandleOf(handle_), out.data() + extent.bytes, wanted, &read, &where)) {
      // A read that starts at or past the end of the file fails with ERROR_HANDLE_EOF.
      const DWORD error = GetLastError();
      if (error != ERROR_HANDLE_EOF) extent.failure = WindowsErrorText(error);
      break;
    }
    if (read == 0) break;
    extent.bytes += read;
  }
  return extent;
}

}  // namespace varnetta
