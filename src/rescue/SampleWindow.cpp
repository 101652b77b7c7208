// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/SampleWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "rescue/Tuning.h"

namespace varnetta {

void ReadWeightedSum(ChannelSet& channels, std::span<const ChannelWeight> weights, std::int32_t first,
                     std::span<double> out, std::vector<double>& scratch) {
  std::fill(out.begin(), out.end(), 0.0);
  scratch.resize(out.size());
  for (const ChannelWeight& w : weights) {
    channels[w.channel].Produce(std::int64_t{first} + w.lag, scratch);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += w.weight * scratch[i];
  }
}

SampleWindow::SampleWindow(ChannelSet& source, std::vector<ChannelWeight> weights, std::int32_t first,
                           std::int32_t end, double period)
    : source_(source),
      weights_(std::move(weights)),
      first_(first),
      end_(end),
      halfBox_(std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(kBaselineBoxPeriods * period / 2.0)))),
      base_(first) {}

// Cubic (Catmull-Rom) between the samples: a period of a few samples, as an
// 11 kHz capture or a lossy file at a low rate gives, would be bent by a
// straight line.
double SampleWindow::At(double t) {
  if (!(t >= first_ + 1) || t >= end_ - 2) return 0.0;
  const auto index = static_cast<std::int32_t>(t);
  while (index + 2 >= base_ + static_cast<std::int32_t>(conditioned_.size())) Extend();
  if (index - 1 < base_) return 0.0;
  const double u = t - index;
  const double* p = &conditioned_[static_cast<std::size_t>(index - 1 - base_)];
  return p[1] + 0.5 * u * (p[2] - p[0] + u * (2.0 * p[0] - 5.0 * p[1] + 4.0 * p[2] - p[3] + u * (3.0 * (p[1] - p[2]) + p[3] - p[0])));
}

void SampleWindow::Forget(double before) {
  const auto keepFrom = static_cast<std::int32_t>(before) - kWindowBlock;
  if (keepFrom - base_ < 2 * kWindowBlock) return;
  const std::int32_t drop = std::min<std::int32_t>(keepFrom - base_, static_cast<std::int32_t>(conditioned_.size()));
  conditioned_.erase(conditioned_.begin(), conditioned_.begin() + drop);
  base_ += drop;
}

// Appends the next block: the raw sum over the block and the half box on
// either side, then each sample less the mean of the box around it.
void SampleWindow::Extend() {
  const std::int32_t next = base_ + static_cast<std::int32_t>(conditioned_.size());
  const std::int32_t count = std::min(kWindowBlock, end_ - next);
  const std::int32_t from = std::max(first_, next - halfBox_);
  const std::int32_t to = std::min(end_, next + count + halfBox_);
  raw_.resize(static_cast<std::size_t>(to - from));
  ReadWeightedSum(source_, weights_, from, raw_, channel_);
  // Running sums of the raw span, so each box mean costs two lookups.
  std::vector<double>& sums = channel_;
  sums.assign(raw_.size() + 1, 0.0);
  for (std::size_t i = 0; i < raw_.size(); ++i) sums[i + 1] = sums[i] + raw_[i];
  for (std::int32_t i = next; i < next + count; ++i) {
    const std::int32_t lo = std::max(from, i - halfBox_);
    const std::int32_t hi = std::min(to, i + halfBox_);
    const double mean = (sums[static_cast<std::size_t>(hi - from)] - sums[static_cast<std::size_t>(lo - from)]) / (hi - lo);
    conditioned_.push_back(raw_[static_cast<std::size_t>(i - from)] - mean);
  }
}

}  // namespace varnetta
