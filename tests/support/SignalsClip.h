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
#include "common/StopRequest.h"

namespace varnetta::testing {

// Channels held in memory as the samples of a loaded recording; frames from
// `readable` on fail to read, as those of a file cut short after loading.
class SignalsSource final : public SampleSource {
 public:
  explicit SignalsSource(std::vector<Signal> channels, std::int64_t readable = INT64_MAX)
      : channels_(std::move(channels)), readable_(readable) {}

  std::unique_ptr<SampleReader> OpenReader() const override {
    return std::make_unique<Reader>(channels_, readable_);
  }

 private:
  class Reader final : public SampleReader {
   public:
    Reader(const std::vector<Signal>& channels, std::int64_t readable) : channels_(channels), readable_(readable) {}
    void Read(std::int32_t channel, std::int64_t first, std::span<double> out) override {
      if (first + static_cast<std::int64_t>(out.size()) > readable_) {
        throw ReadingFailed(std::max(first, readable_), "Input/output error");
      }
      const Signal& samples = channels_[static_cast<std::size_t>(channel)];
      std::copy_n(samples.begin() + first, out.size(), out.begin());
    }

   private:
    const std::vector<Signal>& channels_;
    std::int64_t readable_;
  };

  std::vector<Signal> channels_;
  std::int64_t readable_;
};

// Gives the clip these channels (all of one length), as a reader of a file would.
inline void HoldChannels(AudioClip& clip, std::vector<Signal> channels) {
  const auto count = static_cast<std::int32_t>(channels.size());
  const auto frames = channels.empty() ? 0 : static_cast<std::int32_t>(channels.front().size());
  clip.SetSamples(std::make_shared<SignalsSource>(std::move(channels)), count, frames);
}

// The same, for a recording whose frames from `readable` on cannot be read.
inline void HoldChannelsReadableUpTo(AudioClip& clip, std::vector<Signal> channels, std::int64_t readable) {
  const auto count = static_cast<std::int32_t>(channels.size());
  const auto frames = channels.empty() ? 0 : static_cast<std::int32_t>(channels.front().size());
  clip.SetSamples(std::make_shared<SignalsSource>(std::move(channels), readable), count, frames);
}

}  // namespace varnetta::testing
