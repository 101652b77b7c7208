// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "audio/ByteSource.h"

namespace varnetta {

enum class ByteOrder { LittleEndian, BigEndian };

// An audio file's bytes as the header readers see them: read a few at a
// time, through a small cache, from a source that may be a file of any size.
// One thread reads it at a time.
class FileBytes {
 public:
  explicit FileBytes(std::shared_ptr<const ByteSource> source) : source_(std::move(source)) {}

  std::int64_t size() const { return source_->size(); }
  // Copies bytes [position, position + out.size()); false unless all of
  // them lie in the file and could be read.
  bool Read(std::int64_t position, std::span<std::uint8_t> out) const;
  // The bytes themselves, for the readers of the samples.
  const std::shared_ptr<const ByteSource>& Source() const { return source_; }

 private:
  std::shared_ptr<const ByteSource> source_;
  mutable std::vector<std::uint8_t> cache_;
  mutable std::int64_t cacheFirst_ = -1;
};

// The Width bytes at `bytes` as an unsigned number.
template <ByteOrder Order, int Width>
constexpr std::uint32_t AssembleBits(const std::uint8_t* bytes) {
  std::uint32_t bits = 0;
  for (int i = 0; i < Width; ++i) {
    const int index = Order == ByteOrder::BigEndian ? i : Width - 1 - i;
    bits = (bits << 8) | bytes[index];
  }
  return bits;
}

// True when count bytes from position lie wholly inside the file.
bool HoldsBytes(const FileBytes& file, std::int64_t position, std::int64_t count);

// True when the four bytes at position are the identifier id.
bool HasIdentifier(const FileBytes& file, std::int64_t position, std::string_view id);

// Header fields; a field that does not lie wholly inside the file reads as 0.
std::uint16_t ReadU16(const FileBytes& file, std::int64_t position, ByteOrder order);
std::uint32_t ReadU32(const FileBytes& file, std::int64_t position, ByteOrder order);

// Position of the first chunk after the 12-byte container header whose
// identifier is id, or -1. Chunk sizes are read in the container's byte order.
std::int64_t FindChunk(const FileBytes& file, std::string_view id, ByteOrder order);

}  // namespace varnetta
