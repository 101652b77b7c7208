// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/SlotModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/PortableMath.h"
#include "rescue/Tuning.h"

namespace varnetta {

namespace {

// The slot shapes of any symbol: a marker's four quarters, the finish's
// eight eighths.
std::vector<SlotShape> ShapesOfSymbol(TapeSymbol symbol) {
  // A bit's shapes come from ShapesOfBits with a one-bit span, so single bits are shaped exactly
  // as SetBits shapes runs of them.
  if (symbol == TapeSymbol::Zero || symbol == TapeSymbol::One) {
    const std::uint8_t bit = symbol == TapeSymbol::One ? 1 : 0;
    return ShapesOfBits(std::span(&bit, 1));
  }
  // A marker or finish spans SlotsOf(symbol) slots, each slot i a part of one long sine: a marker
  // gives {4,0}, {4,1}, {4,2}, {4,3}.
  const auto count = static_cast<std::uint8_t>(SlotsOf(symbol));
  std::vector<SlotShape> shapes;
  for (std::uint8_t i = 0; i < count; ++i) shapes.push_back({count, i});
  return shapes;
}

}  // namespace

SlotModel::SlotModel(std::span<const DecodedSymbol> symbols) {
  // The model holds one slot past the last symbol's last slot; an empty span gives no slots. Slots
  // no symbol covers keep the default shape, whose slots of 0 means nothing was read.
  const std::int64_t slots = symbols.empty() ? 0 : symbols.back().lastSlot + 1;
  shapes_.assign(static_cast<std::size_t>(slots), SlotShape{});
  // Each running sum starts with a 0, so the sum over symbols lo to hi-1 is sums[hi] - sums[lo].
  sumX_.push_back(0.0);
  sumY_.push_back(0.0);
  sumXX_.push_back(0.0);
  sumXY_.push_back(0.0);
  for (const DecodedSymbol& symbol : symbols) {
    const std::vector<SlotShape> shapes = ShapesOfSymbol(symbol.symbol);
    // A symbol ends at lastSlot and starts its shape count earlier; a marker ending at slot 5
    // covers slots 2 to 5. Slots before 0 are dropped.
    const std::int64_t first = symbol.lastSlot + 1 - static_cast<std::int64_t>(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const std::int64_t slot = first + static_cast<std::int64_t>(i);
      if (slot >= 0) shapes_[static_cast<std::size_t>(slot)] = shapes[i];
    }
    // Each symbol gives one point on the clock: the slot after it (x) and the sample after it (y)
    // mark the same boundary.
    const auto x = static_cast<double>(symbol.lastSlot + 1);
    const auto y = static_cast<double>(symbol.end);
    // LineAround's lower_bound needs these rising, which holds for symbols given in order.
    endSlots_.push_back(symbol.lastSlot + 1);
    sumX_.push_back(sumX_.back() + x);
    sumY_.push_back(sumY_.back() + y);
    sumXX_.push_back(sumXX_.back() + x * x);
    sumXY_.push_back(sumXY_.back() + x * y);
  }
}

SlotLine SlotModel::LineAround(std::int64_t slot) const {
  const auto count = static_cast<std::ptrdiff_t>(endSlots_.size());
  // The fit takes up to kFitSymbols symbol ends on each side of the first end at or past the slot.
  // With fewer than two points the default line, period 0, comes back, and Render draws nothing
  // with it.
  const std::ptrdiff_t at = std::lower_bound(endSlots_.begin(), endSlots_.end(), slot) - endSlots_.begin();
  std::ptrdiff_t lo = std::max<std::ptrdiff_t>(0, at - kFitSymbols);
  std::ptrdiff_t hi = std::min(count, at + kFitSymbols);
  if (hi - lo < 2) return {};
  // Least squares of the symbol ends over (lo, hi]; x measured from the
  // first so that the sums stay exact enough.
  const double n = static_cast<double>(hi - lo);
  const double x0 = static_cast<double>(endSlots_[static_cast<std::size_t>(lo)]);
  const auto s = [&](const std::vector<double>& sums) { return sums[static_cast<std::size_t>(hi)] - sums[static_cast<std::size_t>(lo)]; };
  // Shifted sums: sum(x-x0) = sumX - n*x0, sum((x-x0)^2) = sumXX - 2*x0*sumX + n*x0^2,
  // sum((x-x0)*y) = sumXY - x0*sumY. For example, ends at slots 10, 20, 30 and samples 100, 200,
  // 300 give n 3, sx 30, sxx 500, sy 600, sxy 8000, period 10, atX0 100, origin 0.
  const double sx = s(sumX_) - n * x0;
  const double sy = s(sumY_);
  const double sxx = s(sumXX_) - 2.0 * x0 * s(sumX_) + n * x0 * x0;
  const double sxy = s(sumXY_) - x0 * sy;
  const double denominator = n * sxx - sx * sx;
  // All points on one slot give 0, and NaN fails the test as well.
  if (!(denominator > 0.0)) return {};
  const double period = (n * sxy - sx * sy) / denominator;
  // The intercept is found at x0 and moved back to slot 0 for the origin.
  const double atX0 = (sy - period * sx) / n;
  return {atX0 - period * x0, period};
}

std::int64_t SlotModel::SlotAt(const SlotLine& line, double t) {
  // With floor, slot s holds samples from StartOf(s) up to StartOf(s+1): origin 0 and period 10
  // put sample 25 in slot 2 and sample -1 in slot -1.
  return static_cast<std::int64_t>(std::floor((t - line.origin) / line.period));
}

// Each slot's samples step along its sine by a rotation: two sines and
// cosines a slot rather than one sine a sample.
void SlotModel::AddShapes(const SlotLine& line, std::int64_t firstSlot, std::span<const SlotShape> shapes,
                          std::int32_t first, std::span<double> out) {
  const std::int32_t end = first + static_cast<std::int32_t>(out.size());
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    const double start = line.StartOf(firstSlot + static_cast<std::int64_t>(k));
    // With a positive period, slot starts rise, so once a start reaches the end of out no later
    // slot can land in it.
    if (start >= end) break;
    if (shapes[k].slots == 0) continue;
    const double stop = start + line.period;
    const auto from = std::max(first, static_cast<std::int32_t>(std::ceil(start)));
    // Radians per sample on a sine that spans `slots` periods: period 10 and a double-period shape
    // give 2π/20.
    const double turn = 2.0 * std::numbers::pi / (line.period * shapes[k].slots);
    // The phase covers the fraction of a sample between the slot's start and its first sample,
    // plus `index` whole slots already passed: index 1 of a two-slot sine starts at π.
    const double phase = turn * ((from - start) + line.period * shapes[k].index);
    const double stepCos = Cosine(turn), stepSin = Sine(turn);
    double c = Cosine(phase), s = Sine(phase);
    for (auto i = from; i < end && i < stop; ++i) {
      out[static_cast<std::size_t>(i - first)] += s;
      // Angle addition steps sin and cos by one turn; next keeps the old s for the cosine. The
      // phase is set afresh at each slot, so rounding cannot build up beyond one slot.
      const double next = s * stepCos + c * stepSin;
      c = c * stepCos - s * stepSin;
      s = next;
    }
  }
}

void SlotModel::Render(const SlotLine& line, std::int32_t first, std::span<double> out) const {
  if (!(line.period > 0.0) || out.empty()) return;
  // Drawing starts at the slot holding sample `first`, clamped to [0, SlotCount]. AddShapes skips
  // the samples of that slot that come before `first`.
  const std::int64_t from = std::clamp<std::int64_t>(SlotAt(line, first), 0, SlotCount());
  AddShapes(line, from, std::span(shapes_).subspan(static_cast<std::size_t>(from)), first, out);
}

std::vector<std::uint8_t> SlotModel::BitsFrom(std::int64_t slot, std::int64_t endSlot, std::int64_t maxSlots) const {
  std::vector<std::uint8_t> bits;
  // The limit is the nearest of endSlot, maxSlots slots on, and the model's end.
  const std::int64_t limit = std::min({endSlot, slot + maxSlots, SlotCount()});
  while (slot < limit) {
    const SlotShape shape = ShapeOf(slot);
    // From slot 0 with limit 5, single-slot shapes at 0 and 1 give a 0-bit, and a double-period
    // start at 2 gives a 1-bit ending at 5. Any other shape, or a bit that would pass the limit,
    // ends the run.
    if (shape.slots == 1 && slot + 2 <= limit && ShapeOf(slot + 1).slots == 1) {
      bits.push_back(0);
      slot += 2;
    } else if (shape.slots == 2 && shape.index == 0 && slot + 3 <= limit) {
      bits.push_back(1);
      slot += 3;
    } else {
      break;
    }
  }
  return bits;
}

void SlotModel::SetBits(std::int64_t slot, std::span<const std::uint8_t> bits) {
  const std::vector<SlotShape> shapes = ShapesOfBits(bits);
  // Shapes are copied over the existing slots, so slot plus the shape count must stay within
  // SlotCount.
  std::copy(shapes.begin(), shapes.end(), shapes_.begin() + static_cast<std::ptrdiff_t>(slot));
}

}  // namespace varnetta
