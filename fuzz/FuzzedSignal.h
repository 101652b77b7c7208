// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/Signal.h"

namespace varnetta::fuzzing {

// Samples made of fuzzed bytes, one signed byte each (full scale 1.0), so
// that every mutation of a byte changes one sample; `channels` channels
// interleaved, as a recording's frames are.
inline std::vector<Signal> FuzzedChannels(std::span<const std::uint8_t> bytes, std::size_t channels) {
  std::vector<Signal> signals(channels);
  for (std::size_t i = 0; i + channels <= bytes.size(); i += channels) {
    for (std::size_t c = 0; c < channels; ++c) {
      signals[c].push_back(static_cast<std::int8_t>(bytes[i + c]) / 128.0);
    }
  }
  return signals;
}

}  // namespace varnetta::fuzzing
