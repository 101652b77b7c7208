// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ChannelProducer.h"

#include <algorithm>

namespace varnetta {

// The request is clipped to [0, Length()), and zeros fill the rest. For example, with Length 10,
// first -3 and 5 samples: end 2, before 3, inside 2, and nothing after.
void ChannelProducer::Produce(std::int64_t first, std::span<double> out) {
  const std::int64_t end = first + static_cast<std::int64_t>(out.size());
  const std::int64_t insideFirst = std::max<std::int64_t>(first, 0);
  const std::int64_t insideEnd = std::min<std::int64_t>(end, Length());
  // When nothing of the request lies inside the channel, out is all zeros and ProduceInside is
  // never called, so it only ever sees a non-empty stretch.
  if (insideFirst >= insideEnd) {
    std::fill(out.begin(), out.end(), 0.0);
    return;
  }
  const auto before = static_cast<std::size_t>(insideFirst - first);
  const auto inside = static_cast<std::size_t>(insideEnd - insideFirst);
  std::fill_n(out.begin(), before, 0.0);
  ProduceInside(static_cast<std::int32_t>(insideFirst), out.subspan(before, inside));
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(before + inside), out.end(), 0.0);
}

SignalProducer::SignalProducer(SignalView signal)
    : signal_(signal.first(std::min<std::size_t>(signal.size(), static_cast<std::size_t>(kMaxSignalLength)))) {}

std::int32_t SignalProducer::Length() const { return static_cast<std::int32_t>(signal_.size()); }

void SignalProducer::ProduceInside(std::int32_t first, std::span<double> out) {
  // Produce has already clipped first and out.size() to the signal, so this copy stays within it.
  std::copy_n(signal_.begin() + first, out.size(), out.begin());
}

}  // namespace varnetta
