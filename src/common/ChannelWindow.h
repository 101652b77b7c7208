// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/ChannelProducer.h"
#include "common/Signal.h"

namespace varnetta {

// Sample-by-sample access to one channel for a reader that mostly moves
// forward, such as a parser. Over a channel in memory it is a plain view;
// over a producer it holds a stretch of the channel, made as the reader moves
// on, and keeps the samples shortly before it, so that the reader may step
// back a little; a step back further than that makes them again.
class ChannelWindow {
 public:
  // Samples [first, end) of the channel, sample i at samples[i - first].
  struct Stretch {
    const double* samples;
    std::size_t first;
    std::size_t end;

    double operator[](std::size_t i) const { return samples[i - first]; }
  };

  // The stretch a window holds at least ahead of where it is asked to.
  static constexpr std::size_t kLeastAhead = 64;

  explicit ChannelWindow(SignalView signal);
  explicit ChannelWindow(std::unique_ptr<ChannelProducer> producer);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // A stretch that holds samples [from, min(to, size())); to - from is at
  // most kLeastAhead + 1, and from < size().
  [[gnu::always_inline]] Stretch Covering(std::size_t from, std::size_t to) {
    if (from >= first_ && std::min(to, size_) <= end_) return {data_, first_, end_};
    return Move(from);
  }
  // A stretch that holds sample i and, but for the first, the one before it.
  [[gnu::always_inline]] Stretch Around(std::size_t i) { return Covering(i == 0 ? 0 : i - 1, i + 1); }

  // Copies samples [first, first + out.size()); 0.0 outside the channel.
  void Copy(std::int64_t first, std::span<double> out);

 private:
  Stretch Move(std::size_t from);

  std::unique_ptr<ChannelProducer> producer_;
  std::vector<double> buffer_;
  const double* data_ = nullptr;
  std::size_t first_ = 0;
  std::size_t end_ = 0;
  std::size_t size_ = 0;
};

// The mean of the channel's samples: summed in order from the first, divided
// by their number (0 for no samples). A parser measures impulses against it.
double MeanLevel(ChannelWindow& channel);

}  // namespace varnetta
