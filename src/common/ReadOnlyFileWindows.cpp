// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ReadOnlyFile.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace varnetta {

namespace {

HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) {
  // A folder is not opened without FILE_FLAG_BACKUP_SEMANTICS; a pipe or a
  // device is opened, and closed again below.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = size.QuadPart;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (IsOpen()) CloseHandle(HandleOf(handle_));
}

bool ReadOnlyFile::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const {
  if (!IsOpen() || position < 0) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    // The offset given with each read makes reads from several threads
    // independent of the handle's own position.
    const std::uint64_t at = static_cast<std::uint64_t>(position) + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>(out.size() - done, std::numeric_limits<DWORD>::max()));
    DWORD read = 0;
    if (!ReadFile(HandleOf(handle_), out.data() + done, wanted, &read, &where) || read == 0) return false;
    done += read;
  }
  return true;
}

}  // namespace varnetta
