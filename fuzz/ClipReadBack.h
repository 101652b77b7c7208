// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "audio/AudioClip.h"

namespace varnetta::fuzzing {

// Reads the samples of every channel of a loaded clip back a block at a
// time, as the passes do; no more than a million per channel, as a
// compressed stream may decode to far more than the input's size. Bytes in
// memory never change, so a loaded clip gives every sample it counts: a read
// that fails (ReadingFailed) is a fault, and ends the run.
inline void ReadBackChannels(const AudioClip& clip) {
  constexpr std::int64_t kSamplesReadBack = std::int64_t{1} << 20;
  std::vector<double> block(4096);
  for (std::int32_t c = 0; c < clip.ChannelCount(); ++c) {
    const auto channel = clip.OpenChannel(c);
    for (std::int64_t first = 0; first < std::min<std::int64_t>(clip.SampleCount(), kSamplesReadBack);
         first += static_cast<std::int64_t>(block.size())) {
      channel->Produce(static_cast<std::int32_t>(first), block);
    }
  }
}

}  // namespace varnetta::fuzzing
