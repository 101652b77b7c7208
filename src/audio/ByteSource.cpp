// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/ByteSource.h"

#include <algorithm>

namespace varnetta {

namespace {

bool Inside(std::int64_t size, std::int64_t position, std::size_t count) {
  return position >= 0 && position <= size && static_cast<std::int64_t>(count) <= size - position;
}

}  // namespace

bool FileByteSource::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const {
  return Inside(size(), position, out.size()) && file_.ReadAt(position, out);
}

bool MemoryByteSource::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const {
  if (!Inside(size(), position, out.size())) return false;
  std::copy_n(bytes_.begin() + position, out.size(), out.begin());
  return true;
}

}  // namespace varnetta
