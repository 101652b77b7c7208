// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/ChannelVariants.h"

#include <algorithm>
#include <cmath>

#include "rescue/Tuning.h"

namespace varnetta {

namespace {

// Reads `count` samples of one channel starting at `first`; a zero or negative count gives an
// empty vector and reads nothing.
std::vector<double> ReadSpan(ChannelSet& source, std::int32_t channel, std::int32_t first,
                             std::int32_t count) {
  std::vector<double> samples(static_cast<std::size_t>(std::max(0, count)));
  if (count > 0) source[channel].Produce(first, samples);
  return samples;
}

// The lag of the right channel behind the left (in whole samples) and the
// sign that brings it into phase, from their correlation over the span.
ChannelWeight AlignedRight(ChannelSet& source, std::int32_t first, std::int32_t end) {
  // Leaves kMaxChannelLag samples of margin at each end of [first, end), so the shifted
  // right-channel reads for every lag stay inside the span; capped at kAlignSpan.
  const std::int32_t count = std::min(kAlignSpan, end - first - 2 * kMaxChannelLag);
  ChannelWeight right{1, 1.0, 0};
  // When the span is too short for the margins, the right channel is taken unshifted and in phase.
  if (count <= 0) return right;
  const std::vector<double> left = ReadSpan(source, 0, first + kMaxChannelLag, count);
  // The right span starts kMaxChannelLag earlier and is 2*kMaxChannelLag longer, so index
  // i+kMaxChannelLag+lag pairs left sample first+kMaxChannelLag+i with right sample
  // first+kMaxChannelLag+i+lag.
  const std::vector<double> other = ReadSpan(source, 1, first, count + 2 * kMaxChannelLag);
  double best = 0.0;
  for (std::int32_t lag = -kMaxChannelLag; lag <= kMaxChannelLag; ++lag) {
    double sum = 0.0;
    for (std::int32_t i = 0; i < count; ++i) {
      sum += left[static_cast<std::size_t>(i)] * other[static_cast<std::size_t>(i + kMaxChannelLag + lag)];
    }
    // The largest absolute correlation wins, and a tie keeps the earlier lag; if every sum is
    // zero, the default weight stays.
    if (std::abs(sum) > std::abs(best)) {
      best = sum;
      right = {1, sum < 0.0 ? -1.0 : 1.0, lag};
    }
  }
  return right;
}

}  // namespace

std::vector<Variant> ChannelVariants(ChannelSet& source, std::int32_t first, std::int32_t end) {
  if (source.ChannelCount() < 2) return {{Channels::Left, {{0, 1.0, 0}}}};
  const ChannelWeight right = AlignedRight(source, first, end);
  // For stereo, the aligned mix comes first, then the left channel alone, then the right alone.
  return {{Channels::Mix, {{0, 1.0, 0}, right}}, {Channels::Left, {{0, 1.0, 0}}}, {Channels::Right, {{1, 1.0, 0}}}};
}

}  // namespace varnetta
