// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace varnetta {

// A regular file opened for reading at any position, by several threads at
// once, such as a recording whose samples the passes read as they need them.
class ReadOnlyFile {
 public:
  // Opens the file; IsOpen() tells whether that worked. Anything but a
  // regular file (a folder, a FIFO, a device) is not opened.
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool IsOpen() const { return handle_ != kNotOpen; }
  // The size in bytes when it was opened.
  std::int64_t Size() const { return size_; }
  // Reads bytes [position, position + out.size()); false unless all of them
  // were read.
  bool ReadAt(std::int64_t position, std::span<std::uint8_t> out) const;

 private:
  // A descriptor on POSIX systems, a HANDLE on Windows.
  static constexpr std::intptr_t kNotOpen = -1;
  std::intptr_t handle_ = kNotOpen;
  std::int64_t size_ = 0;
};

}  // namespace varnetta
