// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/ReadOnlyFile.h"

namespace varnetta {

// The bytes of an audio file, read where they are needed: the readers keep
// no copy of a whole recording. Reads may come from several threads at once.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t size() const = 0;
  // Whether count bytes from position lie wholly inside.
  bool Holds(std::int64_t position, std::int64_t count) const {
    return position >= 0 && count >= 0 && count <= size() - position;
  }
  // Copies bytes [position, position + out.size()) into out as far as they
  // lie in the file and can be read. A file that was cut short since it was
  // opened ends early.
  virtual ReadExtent ReadUpTo(std::int64_t position, std::span<std::uint8_t> out) const = 0;
  // The same; false unless all of them were read.
  bool ReadAt(std::int64_t position, std::span<std::uint8_t> out) const {
    return ReadUpTo(position, out).bytes == out.size();
  }
};

// A file on disk, read as it is asked for.
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const std::filesystem::path& path) : file_(path) {}
  // Whether the file could be opened: a regular file that may be read.
  bool IsOpen() const { return file_.IsOpen(); }
  // Why not, in the system's words.
  const std::string& OpenFailure() const { return file_.OpenFailure(); }
  std::int64_t size() const override { return file_.Size(); }
  ReadExtent ReadUpTo(std::int64_t position, std::span<std::uint8_t> out) const override;

 private:
  ReadOnlyFile file_;
};

// A file held in memory.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  ReadExtent ReadUpTo(std::int64_t position, std::span<std::uint8_t> out) const override;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace varnetta
