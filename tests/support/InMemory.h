// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "common/ChannelProducer.h"
#include "common/ChannelWindow.h"
#include "common/Signal.h"

namespace varnetta::testing {

// A signal held in memory as the parsers read a channel, for the length of
// one expression: parser.ReadBit(InMemory(samples), bit).
class InMemory {
 public:
  explicit InMemory(SignalView signal) : window_(signal) {}
  operator ChannelWindow&() { return window_; }

 private:
  ChannelWindow window_;
};

// A channel that holds its samples itself.
class HeldChannel final : public ChannelProducer {
 public:
  explicit HeldChannel(Signal samples) : samples_(std::move(samples)) {}
  std::int32_t Length() const override { return static_cast<std::int32_t>(samples_.size()); }

 private:
  void ProduceInside(std::int32_t first, std::span<double> out) override {
    std::copy_n(samples_.begin() + first, out.size(), out.begin());
  }

  Signal samples_;
};

// Channels (all of one length) that hold their samples, as deep recovery
// reads a recording.
inline ChannelSet HeldChannels(std::vector<Signal> channels) {
  std::vector<std::unique_ptr<ChannelProducer>> held;
  for (Signal& channel : channels) held.push_back(std::make_unique<HeldChannel>(std::move(channel)));
  return ChannelSet(std::move(held));
}

}  // namespace varnetta::testing
