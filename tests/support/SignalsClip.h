// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/SampleSource.h"
#include "common/Signal.h"

namespace varnetta::testing {

// Channels held in memory as the samples of a loaded recording.
class SignalsSource final : public SampleSource {
 public:
  explicit SignalsSource(std::vector<Signal> channels) : channels_(std::move(channels)) {}

  std::unique_ptr<SampleReader> OpenReader() const override { return std::make_unique<Reader>(channels_); }

 private:
  class Reader final : public SampleReader {
   public:
    explicit Reader(const std::vector<Signal>& channels) : channels_(channels) {}
    void Read(std::int32_t channel, std::int64_t first, std::span<double> out) override {
      const Signal& samples = channels_[static_cast<std::size_t>(channel)];
      std::copy_n(samples.begin() + first, out.size(), out.begin());
    }

   private:
    const std::vector<Signal>& channels_;
  };

  std::vector<Signal> channels_;
};

// Gives the clip these channels (all of one length), as a reader of a file would.
inline void HoldChannels(AudioClip& clip, std::vector<Signal> channels) {
  const auto count = static_cast<std::int32_t>(channels.size());
  const auto frames = channels.empty() ? 0 : static_cast<std::int32_t>(channels.front().size());
  clip.SetSamples(std::make_shared<SignalsSource>(std::move(channels)), count, frames);
}

}  // namespace varnetta::testing
