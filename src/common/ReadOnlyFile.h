// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace varnetta {

// How far a read got: the bytes read from its start, all of them unless
// the file ends first or a read fails, and then why.
struct ReadExtent {
  std::size_t bytes = 0;
  std::string failure;  // the system's words for a read that failed; empty when the file ended
};

// A regular file opened for reading at any position, by several threads at
// once, such as a recording whose samples the passes read as they need them.
class ReadOnlyFile {
 public:
  // Opens the file; IsOpen() tells whether that worked, and OpenFailure()
  // why not. Anything but a regular file (a folder, a FIFO, a device) is not
  // opened.
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool IsOpen() const { return handle_ != kNotOpen; }
  // The system's words for why the file could not be opened, such as "No
  // such file or directory", or "not a regular file"; empty when it is open.
  const std::string& OpenFailure() const { return openFailure_; }
  // The size in bytes when it was opened.
  std::int64_t Size() const { return size_; }
  // Reads bytes [position, position + out.size()) as far as they can be read.
  ReadExtent ReadAt(std::int64_t position, std::span<std::uint8_t> out) const;

 private:
  // A descriptor on POSIX systems, a HANDLE on Windows.
  static constexpr std::intptr_t kNotOpen = -1;
  std::intptr_t handle_ = kNotOpen;
  std::int64_t size_ = 0;
  std::string openFailure_;
};

// The reason given for a path that names something other than a regular file.
inline constexpr const char* kNotARegularFile = "not a regular file";

}  // namespace varnetta
