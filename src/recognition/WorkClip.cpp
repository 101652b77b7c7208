// SPDX-License-Identifier: GPL-3.0-or-later
#include "recognition/WorkClip.h"

#include <algorithm>
#include <utility>

#include "common/LargeBuffers.h"
#include "common/TwoThreads.h"
#include "tape/WaveParserProto.h"

namespace varnetta {

// The length is taken from the first channel, since every handed-over channel has the same length;
// without channels it is 0.
void WorkClip::TakeMeasures() {
  samples_ = given_.empty() ? 0 : static_cast<std::int32_t>(given_.front().size());
  // Each level is one long chain of additions: two are summed side by side.
  levels_.assign(given_.size(), 0.0);
  // levels_ is sized first, so each thread writes only its own slot and nothing is reallocated.
  ForEachOnTwoThreads(given_.size(), [this](std::size_t c) { levels_[c] = CWaveParserProto::MeanLevel(given_[c]); });
}

void WorkClip::Assign(std::vector<SignalView> channels) {
  // Only the first kFirstDerived (3) channels are kept, so four handed over become three.
  channels.resize(std::min<std::size_t>(channels.size(), kFirstDerived));
  given_ = std::move(channels);
  TakeMeasures();
}

void WorkClip::Adopt(std::vector<Signal> channels) {
  // The old views are dropped before storage_ is overwritten, so none points into a replaced
  // buffer.
  given_.clear();
  channels.resize(std::min<std::size_t>(channels.size(), kFirstDerived));
  for (std::size_t index = 0; index < channels.size(); ++index) {
    storage_[index] = std::move(channels[index]);
    // The view points into storage_[index]; it stays valid until that slot is replaced, cleared or
    // taken over.
    given_.emplace_back(storage_[index]);
  }
  TakeMeasures();
}

std::span<double> WorkClip::PrepareMix(std::int32_t samples, const StopRequest& stop) {
  // The mix always lives in slot 2, the mix's channel index.
  Signal& mix = storage_[2];
  ZeroSignal(mix, static_cast<std::size_t>(std::max<std::int32_t>(samples, 0)), stop);
  return mix;
}

void WorkClip::AppendMix() {
  // The mix is appended after the channels already given, so it is channel 2 only when exactly two
  // were handed over; its level is measured now, like theirs.
  given_.emplace_back(storage_[2]);
  levels_.push_back(CWaveParserProto::MeanLevel(storage_[2]));
}

void WorkClip::Clear() {
  given_.clear();
  // Unlike TakeOver, this gives every buffer back.
  storage_ = {};
  samples_ = 0;
  levels_.clear();
}

std::span<double> WorkClip::DerivedChannel(int index, const StopRequest& stop) {
  // The index must be 3 to 8, since slots below that hold handed-over channels.
  Signal& channel = storage_[static_cast<std::size_t>(index)];
  // Every sample is overwritten by the convolution; only the length matters.
  ZeroSignal(channel, static_cast<std::size_t>(SampleCount()), stop);
  return channel;
}

bool WorkClip::Holds(int index) const {
  if (index >= kFirstDerived) return true;
  const auto i = static_cast<std::size_t>(index);
  // A channel is held only when its view points into its own storage; a view from Assign into
  // outside memory is never held.
  return i < given_.size() && !storage_[i].empty() && given_[i].data() == storage_[i].data();
}

std::span<double> WorkClip::TakeOver(int from, int to) {
  Signal& source = storage_[static_cast<std::size_t>(from)];
  Signal& target = storage_[static_cast<std::size_t>(to)];
  // The target takes the source's buffer, and the source takes the target's old one, which is then
  // emptied.
  source.swap(target);
  // The target's old storage is kept for the next sweep.
  source.clear();
  // The emptied view makes Channel(from) return nothing afterwards.
  if (from < kFirstDerived) given_[static_cast<std::size_t>(from)] = SignalView();
  return target;
}

SignalView WorkClip::Channel(int index) const {
  if (index >= kFirstDerived) return storage_[static_cast<std::size_t>(index)];
  const auto given = static_cast<std::size_t>(index);
  return given < given_.size() ? given_[given] : SignalView();
}

double WorkClip::Level(int index) const {
  // A conditioned channel's level is summed on every call; handed-over channels use the stored
  // level.
  if (index >= kFirstDerived) return CWaveParserProto::MeanLevel(Channel(index));
  return levels_[static_cast<std::size_t>(index)];
}

}  // namespace varnetta
