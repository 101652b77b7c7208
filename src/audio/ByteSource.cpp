// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/ByteSource.h"

#include <algorithm>

namespace varnetta {

namespace {

// The part of a read of out.size() bytes from position that lies in a file of size bytes.
std::span<std::uint8_t> PartInside(std::int64_t size, std::int64_t position, std::span<std::uint8_t> out) {
  if (position < 0 || position > size) return {};
  const std::int64_t inside = std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), size - position);
  return out.first(static_cast<std::size_t>(inside));
}

}  // namespace

ReadExtent FileByteSource::ReadUpTo(std::int64_t position, std::span<std::uint8_t> out) const {
  return file_.ReadAt(position, PartInside(size(), position, out));
}

ReadExtent MemoryByteSource::ReadUpTo(std::int64_t position, std::span<std::uint8_t> out) const {
  const std::span<std::uint8_t> part = PartInside(size(), position, out);
  if (part.empty()) return {};
  std::copy_n(bytes_.begin() + position, part.size(), part.begin());
  return {part.size(), {}};
}

}  // namespace varnetta
