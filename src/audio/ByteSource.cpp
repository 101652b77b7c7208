// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/ByteSource.h"

#include <algorithm>

namespace varnetta {

bool FileByteSource::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const {
  return Holds(position, static_cast<std::int64_t>(out.size())) && file_.ReadAt(position, out);
}

bool MemoryByteSource::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const {
  if (!Holds(position, static_cast<std::int64_t>(out.size()))) return false;
  std::copy_n(bytes_.begin() + position, out.size(), out.begin());
  return true;
}

}  // namespace varnetta
