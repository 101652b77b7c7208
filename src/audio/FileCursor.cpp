// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/FileCursor.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <span>

namespace varnetta {

std::int64_t FileCursor::Seek(std::int64_t offset, int whence) {
  const std::int64_t base = whence == SEEK_CUR ? position_ : whence == SEEK_END ? Length() : 0;
  // Refuses a new position below zero or one whose sum would overflow; a position past the end is
  // allowed, and Read then yields 0. With base 100, an offset of -101 returns -1.
  if (offset < -base || offset > std::numeric_limits<std::int64_t>::max() - base) return -1;
  position_ = base + offset;
  return position_;
}

std::int64_t FileCursor::Read(void* destination, std::int64_t count) {
  // Clamped to the bytes left: with Length 1000 and position 990, a count of 64 reads 10; at or
  // past the end it reads none.
  const std::int64_t taken = std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(0, Length() - position_));
  if (taken == 0) return 0;
  ReadExtent read =
      bytes_->ReadUpTo(position_, std::span(static_cast<std::uint8_t*>(destination), static_cast<std::size_t>(taken)));
  const auto bytes = static_cast<std::int64_t>(read.bytes);
  if (bytes < taken) {
    endedEarly_ = true;
    failure_ = std::move(read.failure);
  }
  position_ += bytes;
  return bytes;
}

}  // namespace varnetta
