// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/ByteSource.h"

namespace varnetta {

// A file as a decoding library reads it through callbacks: a position of its
// own, reads and seeks as the C library's are. It notes a read that ends
// before the size the file had when it was opened: the file was cut short,
// or its disk failed.
class FileCursor {
 public:
  explicit FileCursor(std::shared_ptr<const ByteSource> bytes) : bytes_(std::move(bytes)) {}

  std::int64_t Length() const { return bytes_->size(); }
  std::int64_t Tell() const { return position_; }
  // The new position; -1, leaving it as it was, for one before the start or past the largest.
  std::int64_t Seek(std::int64_t offset, int whence);
  // Up to count bytes read on into destination; the number read.
  std::int64_t Read(void* destination, std::int64_t count);

  // Whether a read ended early, and then the system's words for why, or
  // nothing when the file ended.
  bool EndedEarly() const { return endedEarly_; }
  const std::string& Failure() const { return failure_; }

 private:
  std::shared_ptr<const ByteSource> bytes_;
  std::int64_t position_ = 0;
  bool endedEarly_ = false;
  std::string failure_;
};

}  // namespace varnetta
