// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnetta {

// How a decoder took an impulse or a stretch of the signal.
enum class ImpulseKind : std::uint8_t {
  Regular,    // one of a tuning or sync sequence
  Irregular,  // one that broke such a sequence
  TooShort,
  Zero,       // the data impulse of a 0-bit
  One,        // the data impulse of a 1-bit
  Reference,  // the impulse after every bit
  Marker,
  Finish,
};

struct TracedImpulse {
  std::int32_t start = 0;  // samples
  std::int32_t length = 0;
  ImpulseKind kind = ImpulseKind::Regular;
};

struct TracedBit {
  std::int32_t start = 0;  // of its data impulse
  std::int32_t end = 0;    // after its reference impulse
  std::uint8_t value = 0;
};

// The last impulses and bits a decoder measured, for a picture of the signal
// where it stopped; older ones are let go, so a trace stays small however
// long the decoding.
class ImpulseTrace {
 public:
  explicit ImpulseTrace(std::size_t keep = 512) : keep_(keep) {}

  void AddImpulse(const TracedImpulse& impulse) { Add(impulses_, impulse); }
  void AddBit(const TracedBit& bit) { Add(bits_, bit); }

  // In the order measured, at least the last `keep` of each.
  const std::vector<TracedImpulse>& Impulses() const { return impulses_; }
  const std::vector<TracedBit>& Bits() const { return bits_; }

 private:
  template <class T>
  void Add(std::vector<T>& items, const T& item) {
    if (items.size() >= 2 * keep_) items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(keep_));
    items.push_back(item);
  }

  std::size_t keep_;
  std::vector<TracedImpulse> impulses_;
  std::vector<TracedBit> bits_;
};

}  // namespace varnetta
