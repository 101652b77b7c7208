// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace varnetta {

// One reader's access to a loaded recording's samples: a position in the
// file and buffers of its own. Reads that follow one another are cheapest.
class SampleReader {
 public:
  virtual ~SampleReader() = default;
  // Writes samples [first, first + out.size()) of the channel, which lie in
  // the recording, into out. Samples that can no longer be read (the file
  // was cut short since it was loaded) read as 0.0.
  virtual void Read(std::int32_t channel, std::int64_t first, std::span<double> out) = 0;
};

// A loaded recording's samples, left where the file holds them and read back
// as they are needed, by any number of readers at once.
class SampleSource {
 public:
  virtual ~SampleSource() = default;
  virtual std::unique_ptr<SampleReader> OpenReader() const = 0;
};

}  // namespace varnetta
