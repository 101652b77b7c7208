// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "rescue/SlotDecoder.h"

namespace varnetta {

// A straight-line clock: slot s starts at sample origin + period * s.
struct SlotLine {
  double origin = 0.0;
  double period = 0.0;
  double StartOf(std::int64_t slot) const { return origin + period * static_cast<double>(slot); }
};

// What a decoding read, as a model of the signal: the shape of every slot,
// and where the slots lie (a clock fitted to the ends of the symbols near
// them, which follows drift without the decoder's slot-to-slot jitter).
class SlotModel {
 public:
  // The symbols in order, from a decoding that started at slot 0.
  explicit SlotModel(std::span<const DecodedSymbol> symbols);

  std::int64_t SlotCount() const { return static_cast<std::int64_t>(shapes_.size()); }
  // The clock around a slot.
  SlotLine LineAround(std::int64_t slot) const;
  // The slot that the line places at sample t.
  static std::int64_t SlotAt(const SlotLine& line, double t);

  // Adds the model (unit amplitude) of the slots it covers into `out`, which
  // holds the samples from `first` on, placing the slots by `line`.
  void Render(const SlotLine& line, std::int32_t first, std::span<double> out) const;

  // The bits of the slots from `slot` (a bit's first slot) while they are
  // bits, at most `maxSlots` slots of them, none past `endSlot`.
  std::vector<std::uint8_t> BitsFrom(std::int64_t slot, std::int64_t endSlot, std::int64_t maxSlots) const;
  // Gives the slots from `slot` on the shapes of these bits.
  void SetBits(std::int64_t slot, std::span<const std::uint8_t> bits);

  SlotShape ShapeOf(std::int64_t slot) const { return shapes_[static_cast<std::size_t>(slot)]; }
  // Adds the shapes, from slot `firstSlot` on, into `out` as Render does.
  static void AddShapes(const SlotLine& line, std::int64_t firstSlot, std::span<const SlotShape> shapes,
                        std::int32_t first, std::span<double> out);

 private:
  std::vector<SlotShape> shapes_;
  // Running sums over the symbol ends (slot after, sample) for the fits.
  std::vector<std::int64_t> endSlots_;
  std::vector<double> sumX_, sumY_, sumXX_, sumXY_;
};

}  // namespace varnetta
