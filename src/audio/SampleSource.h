// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "common/StopRequest.h"

namespace varnetta {

// One reader's access to a loaded recording's samples: a position in the
// file and buffers of its own. Reads that follow one another are cheapest.
class SampleReader {
 public:
  virtual ~SampleReader() = default;
  // Writes samples [first, first + out.size()) of the channel, which lie in
  // the recording, into out. Throws ReadingFailed when one of them can no
  // longer be read (the file was cut short, or its disk fails, since it was
  // loaded); samples before that one read as they did.
  virtual void Read(std::int32_t channel, std::int64_t first, std::span<double> out) = 0;
};

// The reason a read gives when the file ends before the samples it read when
// it was loaded.
inline constexpr const char* kCutShortReason = "the file was cut short after it was opened";
// And when the file, opened again, holds another format than it did.
inline constexpr const char* kChangedReason = "the file was changed after it was opened";

// Ends a read at frame `frame`, the first that could not be read, with the
// system's words for why (failure), or, when none failed, kCutShortReason.
[[noreturn]] inline void ThrowUnreadable(std::int64_t frame, std::string failure) {
  throw ReadingFailed(frame, failure.empty() ? std::string(kCutShortReason) : std::move(failure));
}

// A loaded recording's samples, left where the file holds them and read back
// as they are needed, by any number of readers at once.
class SampleSource {
 public:
  virtual ~SampleSource() = default;
  virtual std::unique_ptr<SampleReader> OpenReader() const = 0;
};

}  // namespace varnetta
