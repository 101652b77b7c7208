// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "common/Signal.h"

namespace varnetta {

// A channel whose samples are made when they are asked for, a block at a
// time: read from the recording's file and converted, mixed, or filtered.
// Nothing holds a whole channel. A producer keeps scratch space of its own,
// so each reader of a channel has a producer of its own.
class ChannelProducer {
 public:
  virtual ~ChannelProducer() = default;

  // The number of samples, at most kMaxSignalLength.
  virtual std::int32_t Length() const = 0;

  // Writes samples [first, first + out.size()) into out. Positions outside
  // the channel hold 0.0, as a filter expects of the time before the first
  // sample.
  void Produce(std::int64_t first, std::span<double> out);

 private:
  // The same for a stretch wholly inside the channel and not empty.
  virtual void ProduceInside(std::int32_t first, std::span<double> out) = 0;
};

// Over samples held in memory (short signals, such as those of tests).
class SignalProducer final : public ChannelProducer {
 public:
  explicit SignalProducer(SignalView signal);
  std::int32_t Length() const override;

 private:
  void ProduceInside(std::int32_t first, std::span<double> out) override;

  SignalView signal_;
};

// Samples [first, first + length) of another channel, as a channel of their
// own: the piece of a recording between two tape starts.
class ChannelPart final : public ChannelProducer {
 public:
  ChannelPart(std::unique_ptr<ChannelProducer> whole, std::int32_t first, std::int32_t length)
      : whole_(std::move(whole)), first_(first), length_(length) {}
  std::int32_t Length() const override { return length_; }

 private:
  void ProduceInside(std::int32_t first, std::span<double> out) override {
    whole_->Produce(std::int64_t{first_} + first, out);
  }

  std::unique_ptr<ChannelProducer> whole_;
  std::int32_t first_;
  std::int32_t length_;
};

// Channels of one length read side by side, such as the first two of a
// recording, each through a producer of its own (which may share a reader of
// the file with the others).
class ChannelSet {
 public:
  explicit ChannelSet(std::vector<std::unique_ptr<ChannelProducer>> channels) : channels_(std::move(channels)) {}

  std::int32_t ChannelCount() const { return static_cast<std::int32_t>(channels_.size()); }
  // The length of every channel, 0 without channels.
  std::int32_t SampleCount() const { return channels_.empty() ? 0 : channels_.front()->Length(); }
  ChannelProducer& operator[](std::int32_t channel) { return *channels_[static_cast<std::size_t>(channel)]; }

 private:
  std::vector<std::unique_ptr<ChannelProducer>> channels_;
};

}  // namespace varnetta
