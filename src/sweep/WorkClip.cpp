// SPDX-License-Identifier: GPL-3.0-or-later
#include "sweep/WorkClip.h"

#include <algorithm>
#include <utility>

#include "common/TwoThreads.h"
#include "dsp/Convolution.h"

namespace varnetta {

// The lambda holds its own copy of the view, and each call makes a new SignalProducer over it, so
// every reader gets a producer of its own.
ChannelOpener OpenerOf(SignalView signal) {
  return [signal] { return std::make_unique<SignalProducer>(signal); };
}

void WorkClip::Assign(std::vector<ChannelOpener> channels, std::int32_t samples) {
  // Only indices 0 to 2 can be handed over. With four channels, three are kept; one or two are
  // kept as they are.
  channels.resize(std::min<std::size_t>(channels.size(), kFirstDerived));
  given_ = std::move(channels);
  // With no channels the length is 0, whatever `samples` says.
  samples_ = given_.empty() ? 0 : samples;
  // Each level is one long chain of additions: two are summed side by side.
  levels_.assign(given_.size(), 0.0);
  // Each worker opens its own window and writes only its own slot. The slots are sized by assign
  // first, so the vector never grows while the threads run.
  ForEachOnTwoThreads(given_.size(), [this](std::size_t c) {
    ChannelWindow channel = Open(static_cast<int>(c));
    levels_[c] = MeanLevel(channel);
  });
}

// The appended channel takes the next index. Nothing limits it to kFirstDerived, and the sample
// count stays as it is.
void WorkClip::Append(ChannelOpener channel) {
  given_.push_back(std::move(channel));
  ChannelWindow appended = Open(static_cast<int>(given_.size()) - 1);
  levels_.push_back(MeanLevel(appended));
}

// The kernels are copied, so the caller's views need not outlive this call.
void WorkClip::SetKernels(SignalView derivative, SignalView smoothing) {
  derivative_.assign(derivative.begin(), derivative.end());
  smoothing_.assign(smoothing.begin(), smoothing.end());
}

// The kernels are kept and only the channels go.
void WorkClip::Clear() {
  given_.clear();
  levels_.clear();
  samples_ = 0;
}

std::unique_ptr<ChannelProducer> WorkClip::Producer(int index) const {
  if (index < kFirstDerived) return given_[static_cast<std::size_t>(index)]();
  // 3, 5 and 7 are the derivatives of 0, 1 and 2; each is smoothed into the next.
  if (index % 2 == 1) return std::make_unique<ConvolvedChannel>(Producer((index - kFirstDerived) / 2), derivative_);
  // An even index smooths the one before it. Index 6 is the smoothed 5, so the smoothed derivative
  // of channel 1.
  return std::make_unique<ConvolvedChannel>(Producer(index - 1), smoothing_);
}

ChannelWindow WorkClip::Open(int index) const {
  // The same mapping as Producer. Index 4 gives (4 - 3) / 2 = 0, so asking for 1, 5 or 6 on a mono
  // recording gives an empty window.
  const auto source = static_cast<std::size_t>(index < kFirstDerived ? index : (index - kFirstDerived) / 2);
  if (source >= given_.size()) return ChannelWindow(SignalView());
  return ChannelWindow(Producer(index));
}

double WorkClip::Level(int index) const {
  if (index < kFirstDerived) {
    const auto given = static_cast<std::size_t>(index);
    return given < levels_.size() ? levels_[given] : 0.0;
  }
  // A conditioned level is not cached: each call reads the whole channel again through a fresh
  // producer.
  ChannelWindow channel = Open(index);
  return MeanLevel(channel);
}

}  // namespace varnetta
