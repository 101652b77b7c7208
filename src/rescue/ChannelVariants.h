// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "results/AnalysisAttempt.h"
#include "rescue/SampleWindow.h"
#include "common/ChannelProducer.h"

namespace varnetta {

// One signal deep recovery reads: a weighted sum of channels, and which
// channels it takes.
struct Variant {
  Channels channels;
  std::vector<ChannelWeight> weights;
};

// The signals to read from `first` on: the one channel of a mono recording;
// for stereo the mix of the two channels brought into step and into phase
// (their lag and sign measured there), then each channel alone.
std::vector<Variant> ChannelVariants(ChannelSet& source, std::int32_t first, std::int32_t end);

}  // namespace varnetta
