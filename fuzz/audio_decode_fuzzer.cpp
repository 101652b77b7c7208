// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the decoding of a whole audio file in memory: the
// built-in WAV and AIFF decoders, and libsndfile for everything else; then
// reads the samples of every channel back a block at a time, as the passes do.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <span>
#include <vector>

#include "audio/AudioClip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Refusals are the normal outcome here; keep them out of the log. Sanitizer
  // reports do not go through std::cerr and still appear.
  std::cerr.rdbuf(nullptr);
  return 0;
}

// The samples read back per channel: a compressed stream may decode to far
// more than the input's size.
constexpr std::int64_t kSamplesReadBack = std::int64_t{1} << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varnetta::AudioClip clip;
  if (!clip.DecodeFile(std::span<const std::uint8_t>(data, size))) return 0;
  std::vector<double> block(4096);
  for (std::int32_t c = 0; c < clip.ChannelCount(); ++c) {
    const auto channel = clip.OpenChannel(c);
    for (std::int64_t first = 0; first < std::min<std::int64_t>(clip.SampleCount(), kSamplesReadBack);
         first += static_cast<std::int64_t>(block.size())) {
      channel->Produce(first, block);
    }
  }
  return 0;
}
