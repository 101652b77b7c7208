// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/BitRescoring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "rescue/NoiseWhitening.h"
#include "rescue/SlotModel.h"
#include "rescue/Tuning.h"

namespace varnetta {

namespace {

// The slots of a stretch of bits.
struct SlotSpan {
  std::int64_t first = 0;
  std::int64_t end = 0;
};

bool IsBit(const DecodedSymbol& symbol) {
  return symbol.symbol == TapeSymbol::Zero || symbol.symbol == TapeSymbol::One;
}

std::int64_t FirstSlotOf(const DecodedSymbol& symbol) { return symbol.lastSlot + 1 - SlotsOf(symbol.symbol); }

// Bits next to anything else are left as read, and so are those ending
// after `before`: where the grammar takes a marker or the finish is its own
// to decide, and a second decoding that reads the bits before them right
// may read them too.
std::vector<bool> Guidable(std::span<const DecodedSymbol> symbols, std::int32_t before) {
  std::vector<bool> guidable(symbols.size());
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    guidable[i] = IsBit(symbols[i]) && (i == 0 || IsBit(symbols[i - 1])) &&
                  (i + 1 == symbols.size() || IsBit(symbols[i + 1])) && symbols[i].end <= before;
  }
  return guidable;
}

// The stretches in doubt, each widened by sure bits, joined where they meet.
std::vector<SlotSpan> DoubtfulSpans(std::span<const DecodedSymbol> symbols, std::int32_t before) {
  const std::vector<bool> guidable = Guidable(symbols, before);
  const auto doubtful = [&](std::ptrdiff_t i) {
    return guidable[static_cast<std::size_t>(i)] && symbols[static_cast<std::size_t>(i)].confidence < kRescoreBelow;
  };
  std::vector<SlotSpan> spans;
  const auto count = static_cast<std::ptrdiff_t>(symbols.size());
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    if (!doubtful(i)) continue;
    std::ptrdiff_t last = i;
    for (std::ptrdiff_t j = i + 1; j < count && j <= last + kJoinWithin && guidable[static_cast<std::size_t>(j)]; ++j) {
      if (doubtful(j)) last = j;
    }
    std::ptrdiff_t from = i, to = last;
    while (from > 0 && i - from < kSureEitherSide && guidable[static_cast<std::size_t>(from - 1)]) --from;
    while (to + 1 < count && to - last < kSureEitherSide && guidable[static_cast<std::size_t>(to + 1)]) ++to;
    const SlotSpan span{FirstSlotOf(symbols[static_cast<std::size_t>(from)]),
                        symbols[static_cast<std::size_t>(to)].lastSlot + 1};
    if (!spans.empty() && span.first <= spans.back().end) {
      spans.back().end = std::max(spans.back().end, span.end);
    } else {
      spans.push_back(span);
    }
    i = last;
  }
  return spans;
}

bool TooDoubtful(std::span<const DecodedSymbol> symbols) {
  const auto bits = std::count_if(symbols.begin(), symbols.end(), IsBit);
  const auto doubtful = std::count_if(symbols.begin(), symbols.end(),
                                      [](const DecodedSymbol& s) { return IsBit(s) && s.confidence < kRescoreBelow; });
  return static_cast<double>(doubtful) > kMaxDoubtShare * static_cast<double>(bits);
}

// Every way of filling `slots` slots with bits (a 0-bit takes two, a 1-bit
// three).
void Fillings(std::int64_t slots, std::vector<std::uint8_t>& prefix, std::vector<std::vector<std::uint8_t>>& out) {
  if (slots == 0) {
    out.push_back(prefix);
    return;
  }
  for (const std::uint8_t bit : {std::uint8_t{0}, std::uint8_t{1}}) {
    const int need = bit != 0 ? 3 : 2;
    if (slots < need) continue;
    prefix.push_back(bit);
    Fillings(slots - need, prefix, out);
    prefix.pop_back();
  }
}

// A stretch of the signal around a doubtful span, and what is left of it
// without the model.
class Stretch {
 public:
  Stretch(SampleWindow& window, SlotModel& model, const Whitening& whitening, SlotSpan span)
      : model_(model), whitening_(whitening), line_(model.LineAround((span.first + span.end) / 2)) {
    const std::int32_t margin = 3 * static_cast<std::int32_t>(whitening.taps.size()) +
                                static_cast<std::int32_t>(std::ceil(kTrySlots * line_.period));
    first_ = static_cast<std::int32_t>(std::floor(line_.StartOf(span.first))) - margin;
    const auto end = static_cast<std::int32_t>(std::ceil(line_.StartOf(span.end))) + margin;
    std::vector<double> fitted(static_cast<std::size_t>(std::max(0, end - first_)), 0.0);
    model.Render(line_, first_, fitted);
    rest_.resize(fitted.size());
    double cross = 0.0, energy = 0.0;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
      rest_[i] = window.At(first_ + static_cast<double>(i));
      cross += rest_[i] * fitted[i];
      energy += fitted[i] * fitted[i];
    }
    amplitude_ = energy > 0.0 ? cross / energy : 0.0;
    for (std::size_t i = 0; i < fitted.size(); ++i) rest_[i] -= amplitude_ * fitted[i];
    noise_ = WhitenedNoise(span);
  }

  bool Usable() const { return amplitude_ != 0.0 && noise_ > 0.0; }

  // Tries every filling of the slots of `bits` from `slot` on and keeps the
  // best in the model; returns whether that changed it. Notes for each slot
  // the log-likelihood ratio of the best filling over the best that gives
  // the slot another shape.
  bool TryFillings(std::int64_t slot, const std::vector<std::uint8_t>& bits) {
    const std::vector<SlotShape> now = ShapesOfBits(bits);
    std::vector<std::vector<std::uint8_t>> fillings;
    std::vector<std::uint8_t> prefix;
    Fillings(static_cast<std::int64_t>(now.size()), prefix, fillings);
    const std::int32_t half = whitening_.HalfLength();
    const auto from = static_cast<std::int32_t>(std::floor(line_.StartOf(slot))) - half;
    const auto to = static_cast<std::int32_t>(std::ceil(line_.StartOf(slot + static_cast<std::int64_t>(now.size())))) + 1 + half;
    const std::vector<double> rest = Filtered(from, to);
    const FilteredShapes shapes = FilterShapes(slot, now.size(), from, to);
    std::vector<double> scores(fillings.size(), 0.0);
    auto chosen = static_cast<std::size_t>(std::find(fillings.begin(), fillings.end(), bits) - fillings.begin());
    std::vector<double> change(rest.size());
    for (std::size_t f = 0; f < fillings.size(); ++f) {
      if (fillings[f] == bits) continue;
      const std::vector<SlotShape> tried = ShapesOfBits(fillings[f]);
      std::fill(change.begin(), change.end(), 0.0);
      for (std::size_t i = 0; i < tried.size(); ++i) {
        if (tried[i] == now[i]) continue;
        const std::vector<double>& in = shapes[i][KindOf(tried[i])];
        const std::vector<double>& out = shapes[i][KindOf(now[i])];
        for (std::size_t t = 0; t < change.size(); ++t) change[t] += amplitude_ * (in[t] - out[t]);
      }
      // The whitened rest's energy less what it was.
      double score = 0.0;
      for (std::size_t t = 0; t < change.size(); ++t) score += change[t] * (change[t] - 2.0 * rest[t]);
      scores[f] = score;
      if (score < scores[chosen]) chosen = f;
    }
    NoteRatios(slot, fillings, scores, chosen);
    if (fillings[chosen] == bits) return false;
    std::vector<double> before(rest_.size(), 0.0), after(rest_.size(), 0.0);
    SlotModel::AddShapes(line_, slot, now, first_, before);
    SlotModel::AddShapes(line_, slot, ShapesOfBits(fillings[chosen]), first_, after);
    for (std::size_t i = 0; i < rest_.size(); ++i) rest_[i] -= amplitude_ * (after[i] - before[i]);
    model_.SetBits(slot, fillings[chosen]);
    return true;
  }

  // Starts a sweep: the ratios noted are those of its fillings.
  void ForgetRatios() { ratios_.clear(); }
  // The least ratio noted for any slot of the bit spanning [first, end).
  float RatioOf(std::int64_t first, std::int64_t end) const {
    double least = std::numeric_limits<double>::infinity();
    for (std::int64_t s = first; s < end; ++s) {
      const auto found = ratios_.find(s);
      if (found != ratios_.end()) least = std::min(least, found->second);
    }
    return static_cast<float>(least);
  }

 private:
  void NoteRatios(std::int64_t slot, const std::vector<std::vector<std::uint8_t>>& fillings,
                  const std::vector<double>& scores, std::size_t chosen) {
    const std::vector<SlotShape> best = ShapesOfBits(fillings[chosen]);
    std::vector<double> rival(best.size(), std::numeric_limits<double>::infinity());
    for (std::size_t f = 0; f < fillings.size(); ++f) {
      const std::vector<SlotShape> shapes = ShapesOfBits(fillings[f]);
      for (std::size_t i = 0; i < best.size(); ++i) {
        if (shapes[i] != best[i]) rival[i] = std::min(rival[i], scores[f]);
      }
    }
    for (std::size_t i = 0; i < best.size(); ++i) {
      const double ratio = (rival[i] - scores[chosen]) / (2.0 * noise_);
      const auto key = slot + static_cast<std::int64_t>(i);
      const auto found = ratios_.find(key);
      ratios_[key] = found == ratios_.end() ? ratio : std::min(found->second, ratio);
    }
  }

  // The slot shapes a bit may give a slot: a short period, or either half
  // of a double one.
  static constexpr std::array<SlotShape, 3> kBitShapes = {
      SlotShape{1, 0}, SlotShape{2, 0}, SlotShape{2, 1}};
  static std::size_t KindOf(SlotShape shape) {
    return static_cast<std::size_t>(std::find(kBitShapes.begin(), kBitShapes.end(), shape) - kBitShapes.begin());
  }

  // Each slot of a stretch in each of the shapes a bit may give it, passed
  // through the filter, over [from, to).
  using FilteredShapes = std::vector<std::array<std::vector<double>, kBitShapes.size()>>;
  FilteredShapes FilterShapes(std::int64_t slot, std::size_t count, std::int32_t from, std::int32_t to) const {
    const std::vector<double>& taps = whitening_.taps;
    const std::int32_t half = whitening_.HalfLength();
    FilteredShapes filtered(count);
    std::vector<double> unit;
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t at = slot + static_cast<std::int64_t>(i);
      const auto first = static_cast<std::int32_t>(std::floor(line_.StartOf(at)));
      unit.assign(static_cast<std::size_t>(std::ceil(line_.period)) + 2, 0.0);
      for (std::size_t k = 0; k < kBitShapes.size(); ++k) {
        std::fill(unit.begin(), unit.end(), 0.0);
        SlotModel::AddShapes(line_, at, std::span(&kBitShapes[k], 1), first, unit);
        std::vector<double>& out = filtered[i][k];
        out.assign(static_cast<std::size_t>(to - from), 0.0);
        for (std::size_t u = 0; u < unit.size(); ++u) {
          if (unit[u] == 0.0) continue;
          const std::int32_t centre = first + static_cast<std::int32_t>(u) - from;
          for (std::int32_t j = -half; j <= half; ++j) {
            const std::int32_t t = centre + j;
            if (t >= 0 && t < to - from) out[static_cast<std::size_t>(t)] += taps[static_cast<std::size_t>(j + half)] * unit[u];
          }
        }
      }
    }
    return filtered;
  }

  // The rest passed through the filter, over [from, to).
  std::vector<double> Filtered(std::int32_t from, std::int32_t to) const {
    const std::vector<double>& taps = whitening_.taps;
    const std::int32_t half = whitening_.HalfLength();
    std::vector<double> out(static_cast<std::size_t>(std::max(0, to - from)), 0.0);
    for (std::int32_t t = from; t < to; ++t) {
      double sum = 0.0;
      for (std::int32_t k = -half; k <= half; ++k) sum += taps[static_cast<std::size_t>(k + half)] * RestAt(t - k);
      out[static_cast<std::size_t>(t - from)] = sum;
    }
    return out;
  }

  double RestAt(std::int32_t t) const {
    const std::int32_t i = t - first_;
    return i >= 0 && i < static_cast<std::int32_t>(rest_.size()) ? rest_[static_cast<std::size_t>(i)] : 0.0;
  }

  // The variance of the whitened rest over the span.
  double WhitenedNoise(SlotSpan span) const {
    const std::int32_t half = whitening_.HalfLength();
    const std::vector<double> filtered =
        Filtered(static_cast<std::int32_t>(std::floor(line_.StartOf(span.first))) - half,
                 static_cast<std::int32_t>(std::ceil(line_.StartOf(span.end))) + half);
    double sum = 0.0;
    for (double x : filtered) sum += x * x;
    return filtered.empty() ? 0.0 : sum / static_cast<double>(filtered.size());
  }

  SlotModel& model_;
  const Whitening& whitening_;
  SlotLine line_;
  std::int32_t first_ = 0;
  std::vector<double> rest_;
  double amplitude_ = 0.0;
  double noise_ = 0.0;
  std::map<std::int64_t, double> ratios_;  // by slot, over the sweep under way
};

// Sweeps the span with fillings until none changes; the span's bits, each
// with the least ratio the last sweep noted for its slots.
std::optional<GuidedBits> Redecide(SampleWindow& window, SlotModel& model, const Whitening& whitening, SlotSpan span) {
  Stretch stretch(window, model, whitening, span);
  if (!stretch.Usable()) return std::nullopt;
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    bool changed = false;
    stretch.ForgetRatios();
    for (std::int64_t slot = span.first; slot < span.end;) {
      const std::vector<std::uint8_t> bits = model.BitsFrom(slot, span.end, kTrySlots);
      if (bits.size() < 2) break;
      changed = stretch.TryFillings(slot, bits) || changed;
      slot += model.BitsFrom(slot, span.end, 3).front() != 0 ? 3 : 2;
    }
    if (!changed) break;
  }
  GuidedBits guided{span.first, model.BitsFrom(span.first, span.end, span.end - span.first), {}};
  std::int64_t slot = span.first;
  for (std::uint8_t bit : guided.bits) {
    const int slots = bit != 0 ? 3 : 2;
    guided.confidences.push_back(stretch.RatioOf(slot, slot + slots));
    slot += slots;
  }
  if (slot != span.end) return std::nullopt;
  return guided;
}

}  // namespace

SlotGuide RescoreDoubtfulBits(const std::function<SampleWindow()>& openWindow, std::span<const DecodedSymbol> symbols,
                              std::int32_t readEnd) {
  SlotModel model(symbols);
  const SlotLine last = model.LineAround(model.SlotCount());
  const double tail = static_cast<double>(kFinishSlots + kTrySlots) * last.period;
  const std::vector<SlotSpan> spans = DoubtfulSpans(symbols, static_cast<std::int32_t>(readEnd - tail));
  if (spans.empty() || TooDoubtful(symbols)) return {};
  // The noise is measured over what follows the tuning: the first symbol
  // that is not a 0-bit on.
  const auto past = std::find_if(symbols.begin(), symbols.end(),
                                 [](const DecodedSymbol& s) { return s.symbol != TapeSymbol::Zero; });
  if (past == symbols.end()) return {};
  std::optional<Whitening> whitening;
  {
    SampleWindow window = openWindow();
    whitening = MeasureWhitening(window, model, FirstSlotOf(*past), model.SlotCount());
  }
  if (!whitening) return {};
  SampleWindow window = openWindow();
  SlotGuide guide;
  for (const SlotSpan& span : spans) {
    if (std::optional<GuidedBits> guided = Redecide(window, model, *whitening, span)) guide.push_back(std::move(*guided));
    window.Forget(model.LineAround(span.first).StartOf(span.first) - 4.0 * static_cast<double>(whitening->taps.size()));
  }
  return guide;
}

}  // namespace varnetta
