// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/ChannelProducer.h"

namespace varnetta {

// Where deep recovery reads a recording, a stretch at a time; it never needs
// the whole recording at once. One reader at a time.
class StretchSource {
 public:
  virtual ~StretchSource() = default;
  virtual std::int32_t ChannelCount() const = 0;
  virtual std::int32_t SampleCount() const = 0;
  // Copies samples [first, first + out.size()) of the channel, which lie
  // within the recording, into out.
  virtual void Read(std::int32_t channel, std::int32_t first, std::span<double> out) = 0;
};

// Over channels of equal length, each read through a producer of its own.
class ProducedChannels final : public StretchSource {
 public:
  explicit ProducedChannels(std::vector<std::unique_ptr<ChannelProducer>> channels)
      : channels_(std::move(channels)) {}
  std::int32_t ChannelCount() const override { return static_cast<std::int32_t>(channels_.size()); }
  std::int32_t SampleCount() const override { return channels_.empty() ? 0 : channels_.front()->Length(); }
  void Read(std::int32_t channel, std::int32_t first, std::span<double> out) override {
    channels_[static_cast<std::size_t>(channel)]->Produce(first, out);
  }

 private:
  std::vector<std::unique_ptr<ChannelProducer>> channels_;
};

}  // namespace varnetta
