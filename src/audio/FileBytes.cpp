// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/FileBytes.h"

#include <algorithm>
#include <array>

namespace varnetta {

namespace {

// The stretch of the file the cache holds: header fields and chunk headers
// lie close together, and a walk over many small chunks reads each once.
constexpr std::int64_t kCacheBytes = 1 << 16;

constexpr std::int64_t kContainerHeaderBytes = 12;
constexpr std::int64_t kChunkHeaderBytes = 8;

// Chunk identifiers are four printable ASCII characters.
bool LooksLikeIdentifier(const FileBytes& file, std::int64_t position) {
  std::array<std::uint8_t, 4> bytes{};
  if (!file.Read(position, bytes)) return false;
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; });
}

// Where the chunk after one of chunkSize bytes ending at chunkEnd starts.
// RIFF and IFF put a pad byte after a chunk of odd size, but some writers leave
// it out. A pad byte is zero in practice and never starts an identifier, so the
// pad is skipped unless an identifier starts right at the chunk's end.
std::int64_t NextChunkPosition(const FileBytes& file, std::int64_t chunkEnd, std::int64_t chunkSize) {
  if (chunkSize % 2 == 0 || LooksLikeIdentifier(file, chunkEnd)) return chunkEnd;
  return chunkEnd + 1;
}

}  // namespace

bool FileBytes::Read(std::int64_t position, std::span<std::uint8_t> out) const {
  if (!HoldsBytes(*this, position, static_cast<std::int64_t>(out.size()))) return false;
  const auto count = static_cast<std::int64_t>(out.size());
  if (count > kCacheBytes) return source_->ReadAt(position, out);
  const bool cached = cacheFirst_ >= 0 && position >= cacheFirst_ &&
                      position + count <= cacheFirst_ + static_cast<std::int64_t>(cache_.size());
  if (!cached) {
    cacheFirst_ = -1;
    const std::int64_t first = std::min(position, std::max<std::int64_t>(0, size() - kCacheBytes));
    cache_.resize(static_cast<std::size_t>(std::min(kCacheBytes, size() - first)));
    if (!source_->ReadAt(first, cache_)) return false;
    cacheFirst_ = first;
  }
  std::copy_n(cache_.begin() + (position - cacheFirst_), out.size(), out.begin());
  return true;
}

bool HoldsBytes(const FileBytes& file, std::int64_t position, std::int64_t count) {
  return file.Source()->Holds(position, count);
}

bool HasIdentifier(const FileBytes& file, std::int64_t position, std::string_view id) {
  std::array<std::uint8_t, 4> bytes{};
  if (id.size() != bytes.size() || !file.Read(position, bytes)) return false;
  return std::equal(bytes.begin(), bytes.end(), id.begin(),
                    [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); });
}

std::uint16_t ReadU16(const FileBytes& file, std::int64_t position, ByteOrder order) {
  std::array<std::uint8_t, 2> bytes{};
  if (!file.Read(position, bytes)) return 0;
  return static_cast<std::uint16_t>(order == ByteOrder::BigEndian
                                        ? AssembleBits<ByteOrder::BigEndian, 2>(bytes.data())
                                        : AssembleBits<ByteOrder::LittleEndian, 2>(bytes.data()));
}

std::uint32_t ReadU32(const FileBytes& file, std::int64_t position, ByteOrder order) {
  std::array<std::uint8_t, 4> bytes{};
  if (!file.Read(position, bytes)) return 0;
  return order == ByteOrder::BigEndian ? AssembleBits<ByteOrder::BigEndian, 4>(bytes.data())
                                       : AssembleBits<ByteOrder::LittleEndian, 4>(bytes.data());
}

// A chunk size is read unsigned: one of 2 GiB or more fits only a file larger
// than that, and in a smaller one it reaches past the end, as a negative one
// would.
std::int64_t FindChunk(const FileBytes& file, std::string_view id, ByteOrder order) {
  const std::int64_t size = file.size();
  if (size - 4 <= kContainerHeaderBytes) return -1;
  std::int64_t position = kContainerHeaderBytes;
  while (true) {
    if (HasIdentifier(file, position, id)) return position;
    if (position + kChunkHeaderBytes >= size) return -1;
    const std::int64_t chunkSize = ReadU32(file, position + 4, order);
    if (chunkSize > size - position - kChunkHeaderBytes) return -1;
    position = NextChunkPosition(file, position + kChunkHeaderBytes + chunkSize, chunkSize);
    if (position >= size - 4) return -1;
  }
}

}  // namespace varnetta
