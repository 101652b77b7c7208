// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/ChannelProducer.h"
#include "common/ChannelWindow.h"
#include "common/Signal.h"

namespace varnetta {

// Opens one channel for one reader of it.
using ChannelOpener = std::function<std::unique_ptr<ChannelProducer>()>;

// An opener of a channel held in memory, such as a test's signal.
ChannelOpener OpenerOf(SignalView signal);

// The channels one sweep analyses, indexed as the passes name them:
// 0 left, 1 right, 2 mix (as the driver hands them over), 3 to 8 the
// derivatives of those (3, 5, 7) and the smoothed derivatives (4, 6, 8).
// Nothing holds a whole channel: each reader opens its own, which reads the
// recording and makes the conditioned channel a block at a time as it goes.
class WorkClip {
 public:
  static constexpr int kChannelCount = 9;
  static constexpr int kFirstDerived = 3;

  // The channels of the next sweep, all of `samples` samples; only the first
  // three are kept, as no pass reads a fourth. Their levels are summed now.
  void Assign(std::vector<ChannelOpener> channels, std::int32_t samples);
  // Adds a channel after those handed over (the mix), summing its level.
  void Append(ChannelOpener channel);
  // The kernels that make the derivative of a channel and smooth it.
  void SetKernels(SignalView derivative, SignalView smoothing);
  // Gives up every channel.
  void Clear();

  // The number of channels the driver handed over.
  std::int32_t ChannelCount() const { return static_cast<std::int32_t>(given_.size()); }
  // The length of every channel, 0 without channels.
  std::int32_t SampleCount() const { return samples_; }

  // Channel `index` for one reader (a conditioned one once the kernels are
  // set); empty for one not handed over (the right channel of a mono
  // recording).
  ChannelWindow Open(int index) const;
  // The mean level of a channel (MeanLevel): summed once when a channel is
  // handed over, since several readers need it, and for a conditioned channel
  // (read by one pass at most) when asked.
  double Level(int index) const;

 private:
  std::unique_ptr<ChannelProducer> Producer(int index) const;

  std::vector<ChannelOpener> given_;
  std::vector<double> levels_;
  std::vector<double> derivative_;
  std::vector<double> smoothing_;
  std::int32_t samples_ = 0;
};

}  // namespace varnetta
