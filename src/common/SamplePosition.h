// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace varnetta {

// A sample of the recording, counted from its first. What a stage found is
// recorded in these, whatever channel it analysed; a stage's own channel
// indices become positions only through a ChannelFrame.
class RecordingPosition {
 public:
  constexpr RecordingPosition() = default;
  constexpr explicit RecordingPosition(std::int32_t sample) : sample_(sample) {}

  constexpr std::int32_t Sample() const { return sample_; }
  // The position `samples` later (earlier when negative).
  constexpr RecordingPosition operator+(std::int32_t samples) const { return RecordingPosition(sample_ + samples); }
  // The number of samples from `other` on to this one.
  constexpr std::int32_t operator-(RecordingPosition other) const { return sample_ - other.sample_; }
  constexpr auto operator<=>(const RecordingPosition&) const = default;

 private:
  std::int32_t sample_ = 0;
};

// How the sample indices of a channel a stage analyses map onto the
// recording: the channel is the recording's own, or a piece of it cut out
// from `first` on, whose sample 0 is the recording's sample `first`.
class ChannelFrame {
 public:
  constexpr ChannelFrame() = default;
  constexpr explicit ChannelFrame(RecordingPosition first) : first_(first) {}

  constexpr RecordingPosition At(std::int32_t index) const { return first_ + index; }
  // The same for an index the analysis may not have set: -1 is none.
  constexpr std::optional<RecordingPosition> Reached(std::int32_t index) const {
    if (index < 0) return std::nullopt;
    return At(index);
  }
  // The channel's index of a position in the recording.
  constexpr std::int32_t IndexOf(RecordingPosition position) const { return position - first_; }

 private:
  RecordingPosition first_;
};

// The frame of the recording's own channels: index i is sample i.
inline constexpr ChannelFrame kRecordingFrame{};

}  // namespace varnetta
