// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/SlotDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "common/PortableMath.h"
#include "rescue/Tuning.h"

namespace varnetta {

namespace {

// Slot shapes: one period of a 0-bit or reference impulse; the halves of a
// 1-bit's double impulse; the quarters of a marker; the eighths of the
// finish impulse.
enum Shape : std::uint8_t { kS, kL1, kL2, kK1, kK2, kK3, kK4, kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kShapes };

// The decoder's shape of a slot of a bit.
Shape ShapeOfBitSlot(SlotShape shape) {
  if (shape.slots == 1) return kS;
  return shape.index == 0 ? kL1 : kL2;
}

struct Shapes {
  std::array<std::array<double, kPointsPerSlot>, kShapes> value{};
  std::array<std::array<double, kPointsPerSlot>, kShapes> slope{};  // d value / d (slot fraction)
  std::array<double, kShapes> energy{};
  std::array<double, kShapes> slopeEnergy{};
};

// A sine of `slots` slots, seen in its slot `index`, at slot fraction u.
double Part(int slots, int index, double u, bool slope) {
  const double w = 2.0 * std::numbers::pi / slots;
  const double phase = w * (u + index);
  return slope ? w * Cosine(phase) : Sine(phase);
}

Shapes MakeShapes() {
  Shapes shapes;
  for (std::size_t j = 0; j < kPointsPerSlot; ++j) {
    const double u = (static_cast<double>(j) + 0.5) / kPointsPerSlot;
    for (bool slope : {false, true}) {
      auto& table = slope ? shapes.slope : shapes.value;
      table[kS][j] = Part(1, 0, u, slope);
      table[kL1][j] = Part(2, 0, u, slope);
      table[kL2][j] = Part(2, 1, u, slope);
      for (std::size_t i = 0; i < 4; ++i) table[kK1 + i][j] = Part(4, static_cast<int>(i), u, slope);
      for (std::size_t i = 0; i < 8; ++i) table[kF1 + i][j] = Part(8, static_cast<int>(i), u, slope);
    }
  }
  for (std::size_t k = 0; k < kShapes; ++k) {
    for (std::size_t j = 0; j < kPointsPerSlot; ++j) {
      shapes.energy[k] += shapes.value[k][j] * shapes.value[k][j];
      shapes.slopeEnergy[k] += shapes.slope[k][j] * shapes.slope[k][j];
    }
  }
  return shapes;
}

const Shapes& SlotShapes() {
  static const Shapes shapes = MakeShapes();
  return shapes;
}

// Grammar states: at a bit boundary; expecting the reference of a 0-bit or
// of a 1-bit; in the middle of a 1-bit; inside a marker or the finish.
enum State : std::uint8_t { kB, kR0, kR1, kL, kM2, kM3, kM4, kE2, kE3, kE4, kE5, kE6, kE7, kE8, kStates };

struct Transition {
  State from;
  State to;
  Shape shape;
  char symbol;       // 0 when none is complete
  TapeSymbol part;   // of the symbol the transition reads
};

constexpr TapeSymbol k0 = TapeSymbol::Zero, k1 = TapeSymbol::One, kM = TapeSymbol::Marker, kF = TapeSymbol::Finish;

// A run of tuning or sync periods may hold an odd number of them, so a
// marker may also follow the first period of a 0-bit.
constexpr Transition kTransitions[] = {
    {kB, kR0, kS, 0, k0},    {kB, kL, kL1, 0, k1},    {kB, kM2, kK1, 0, kM},   {kB, kE2, kF1, 0, kF},
    {kR0, kB, kS, '0', k0},  {kR0, kM2, kK1, 0, kM},  {kR1, kB, kS, '1', k1},  {kL, kR1, kL2, 0, k1},
    {kM2, kM3, kK2, 0, kM},  {kM3, kM4, kK3, 0, kM},  {kM4, kB, kK4, 'M', kM}, {kE2, kE3, kF2, 0, kF},
    {kE3, kE4, kF3, 0, kF},  {kE4, kE5, kF4, 0, kF},  {kE5, kE6, kF5, 0, kF},  {kE6, kE7, kF6, 0, kF},
    {kE7, kE8, kF7, 0, kF},  {kE8, kB, kF8, 'F', kF},
};

bool Allowed(const Transition& transition, const SymbolSet& expected) {
  switch (transition.part) {
    case TapeSymbol::Marker: return expected.markers;
    case TapeSymbol::Finish: return expected.finish;
    default: return true;
  }
}
constexpr int kTransitionCount = static_cast<int>(std::size(kTransitions));

constexpr double kNone = -std::numeric_limits<double>::infinity();
// The likelihood of a shape that a guide rules out: finite, so that the
// search stays well defined should the guide and the grammar disagree.
constexpr double kRuledOut = -1e12;

using Metrics = std::array<double, kStates>;

struct SlotRecord {
  std::array<double, kShapes> branch{};     // the likelihood of each shape
  std::array<std::int8_t, kStates> back{};  // transition into each state
  // The best way into the bit boundary against the next best: the
  // log-likelihood ratio of the two, and the last slot they share.
  float margin = 0.0f;
  std::int64_t sharedUpTo = 0;
  std::int32_t end = 0;
  std::optional<Shape> given;  // by the guide
  bool followed = false;       // the search held to the given shape
};

// A decided slot: the state after it, and how sure the search is of the
// way through it.
struct Decision {
  State state;
  float confidence;
};

// The guide slot by slot: the shape each guided slot must have, and the
// confidence of the symbols completed in a guided stretch.
class GuideCursor {
 public:
  explicit GuideCursor(const SlotGuide& guide) : guide_(guide) {}

  // The shape the guide gives slot `slot` (asked in increasing order), if any.
  std::optional<Shape> ShapeAt(std::int64_t slot) {
    for (; next_ < guide_.size(); ++next_, shapes_.clear()) {
      const GuidedBits& stretch = guide_[next_];
      if (slot < stretch.firstSlot) return std::nullopt;
      if (shapes_.empty()) shapes_ = ShapesOfBits(stretch.bits);
      const auto within = static_cast<std::size_t>(slot - stretch.firstSlot);
      if (within < shapes_.size()) return ShapeOfBitSlot(shapes_[within]);
    }
    return std::nullopt;
  }

  // The guide's confidence for the bit whose last slot is `slot`, if the
  // guide gives that bit.
  std::optional<float> ConfidenceAt(std::int64_t slot) const {
    const auto after = std::upper_bound(guide_.begin(), guide_.end(), slot,
                                        [](std::int64_t s, const GuidedBits& g) { return s < g.firstSlot; });
    if (after == guide_.begin()) return std::nullopt;
    const GuidedBits& stretch = *std::prev(after);
    std::int64_t last = stretch.firstSlot - 1;
    for (std::size_t i = 0; i < stretch.bits.size() && last < slot; ++i) {
      last += SlotsOf(stretch.bits[i] != 0 ? TapeSymbol::One : TapeSymbol::Zero);
      if (last == slot) return stretch.confidences[i];
    }
    return std::nullopt;
  }

 private:
  const SlotGuide& guide_;
  std::size_t next_ = 0;           // the stretch under way
  std::vector<SlotShape> shapes_;  // its slots' shapes
};

class Decoder {
 public:
  Decoder(SampleWindow& window, const SlotClock& clock, bool inverse, SymbolSink& sink, const SlotGuide& guide)
      : window_(window),
        sink_(sink),
        sign_(inverse ? -1.0 : 1.0),
        time_(clock.time),
        period_(clock.period),
        startPeriod_(clock.period),
        amplitude_(clock.amplitude),
        noise_(kStartNoiseShare * clock.amplitude * clock.amplitude),
        expected_(sink.Expected()),
        guide_(guide) {
    metric_.fill(kNone);
    metric_[kB] = 0.0;
    metric_[kR0] = 0.0;
  }

  DecodeOutcome Run() {
    for (std::int64_t slot = 0;; ++slot) {
      if (time_ + period_ + 1.0 >= window_.End()) return End(DecodeEnd::StretchEnd, true);
      if (!Step(slot)) return End(DecodeEnd::Sink, false);
      if (slot > kLockGrace && lock_ < kLockFloor) return End(DecodeEnd::LockLost, true);
      if ((slot & 1023) == 0) window_.Forget(time_);
    }
  }

 private:
  bool Step(std::int64_t slot) {
    const Shapes& shapes = SlotShapes();
    std::array<double, kPointsPerSlot> x{};
    double power = 0.0;
    for (std::size_t j = 0; j < kPointsPerSlot; ++j) {
      x[j] = sign_ * window_.At(time_ + (static_cast<double>(j) + 0.5) * period_ / kPointsPerSlot);
      power += x[j] * x[j];
    }
    SlotRecord& record = Record(slot);
    std::array<double, kShapes> match{};
    for (std::size_t k = 0; k < kShapes; ++k) {
      double sum = 0.0;
      for (std::size_t j = 0; j < kPointsPerSlot; ++j) sum += x[j] * shapes.value[k][j];
      match[k] = sum;
      record.branch[k] = amplitude_ * sum - 0.5 * amplitude_ * amplitude_ * shapes.energy[k];
    }
    record.given = guide_.ShapeAt(slot);
    const State best = Advance(slot, metric_);
    Steer(shapes, kTransitions[static_cast<std::size_t>(record.back[best])].shape, x, match, power);
    record.end = static_cast<std::int32_t>(std::lround(time_));
    ++slots_;
    if (slot < kDecisionDelay) return true;
    const std::int64_t decided = slot - kDecisionDelay;
    return EmitAndFollow(decided, Trace(slot, best, decided), slot);
  }

  SlotRecord& Record(std::int64_t slot) { return ring_[static_cast<std::size_t>(slot % kRing)]; }
  const SlotRecord& Record(std::int64_t slot) const { return ring_[static_cast<std::size_t>(slot % kRing)]; }

  // One step of the search over the slot's shapes: the best way into each
  // state, and for the bit boundary the margin of its best way over the next
  // best. Returns the best state.
  State Advance(std::int64_t slot, Metrics& metric) {
    SlotRecord& record = Record(slot);
    // The guide holds only where the grammar takes nothing but bits: where
    // a marker or the finish may come, the signal decides.
    record.followed = record.given && !expected_.markers && !expected_.finish;
    Metrics next;
    next.fill(kNone);
    double runnerUp = kNone;
    int runnerUpWay = -1;
    for (int t = 0; t < kTransitionCount; ++t) {
      const Transition& tr = kTransitions[static_cast<std::size_t>(t)];
      if (metric[tr.from] == kNone || !Allowed(tr, expected_)) continue;
      const bool ruledOut = record.followed && tr.shape != *record.given;
      const double m = metric[tr.from] + (ruledOut ? kRuledOut : record.branch[tr.shape]);
      if (m > next[tr.to]) {
        if (tr.to == kB && next[kB] != kNone) {
          runnerUp = next[kB];
          runnerUpWay = record.back[kB];
        }
        next[tr.to] = m;
        record.back[tr.to] = static_cast<std::int8_t>(t);
      } else if (tr.to == kB && m > runnerUp) {
        runnerUp = m;
        runnerUpWay = t;
      }
    }
    const State best = static_cast<State>(std::max_element(next.begin(), next.end()) - next.begin());
    const double top = next[best];
    for (double& m : next) m = m == kNone ? kNone : m - top;
    if (runnerUpWay < 0) {
      record.margin = std::numeric_limits<float>::infinity();
      record.sharedUpTo = slot;
    } else {
      // A margin as wide as a ruled-out shape leaves no other way.
      const double apart = next[kB] - (runnerUp - top);
      record.margin = apart > -kRuledOut / 2 ? std::numeric_limits<float>::infinity()
                                             : static_cast<float>(apart * LikelihoodScale());
      record.sharedUpTo = SharedUpTo(slot - 1, kTransitions[static_cast<std::size_t>(record.back[kB])].from,
                                     kTransitions[static_cast<std::size_t>(runnerUpWay)].from);
    }
    metric = next;
    return best;
  }

  // The last slot, at or before `slot`, after which two ways ending in the
  // states a and b there are in the same state (as far back as is kept).
  std::int64_t SharedUpTo(std::int64_t slot, State a, State b) const {
    const std::int64_t oldest = std::max<std::int64_t>(0, slot - kDecisionDelay + 1);
    for (; a != b && slot >= oldest; --slot) {
      const SlotRecord& record = Record(slot);
      a = kTransitions[static_cast<std::size_t>(record.back[a])].from;
      b = kTransitions[static_cast<std::size_t>(record.back[b])].from;
    }
    return slot;
  }

  // A metric is a log-likelihood times the noise variance of one point;
  // points closer than a sample are not independent draws of the noise.
  double LikelihoodScale() const {
    return std::min(1.0, period_ / static_cast<double>(kPointsPerSlot)) / std::max(noise_, 1e-300);
  }

  // Moves the clock on by one slot, corrected by the timing, the amplitude
  // and the match of the slot's best shape; follows the noise left over.
  void Steer(const Shapes& shapes, Shape shape, const std::array<double, kPointsPerSlot>& x,
             const std::array<double, kShapes>& match, double power) {
    const double energy = shapes.energy[shape];
    const double level = match[shape] / energy;
    const double fit = power > 0.0 ? match[shape] / std::sqrt(power * energy) : 0.0;
    lock_ += kLockSmoothing * (fit - lock_);
    const double residual = power - 2.0 * amplitude_ * match[shape] + amplitude_ * amplitude_ * energy;
    noise_ += kAmplitudeGain * (std::max(0.0, residual) / kPointsPerSlot - noise_);
    double shift = 0.0;
    if (level > kSteeringFloor * amplitude_ && shapes.slopeEnergy[shape] > 0.0) {
      double along = 0.0;
      for (std::size_t j = 0; j < kPointsPerSlot; ++j) along += (x[j] - amplitude_ * shapes.value[shape][j]) * shapes.slope[shape][j];
      shift = std::clamp(-period_ * along / (amplitude_ * shapes.slopeEnergy[shape]), -period_ / 4, period_ / 4);
    }
    if (level > 0.0) amplitude_ += kAmplitudeGain * (level - amplitude_);
    time_ += period_ + kPhaseGain * shift;
    period_ = std::clamp(period_ + kPeriodGain * shift, startPeriod_ * (1 - kPeriodRange),
                         startPeriod_ * (1 + kPeriodRange));
  }

  // Follows the way into `state` at slot `from` back to slot `to`. The
  // confidence of the way through `to` is the least margin of the bit
  // boundaries on the way whose next best way parted from it at or before
  // `to` (a soft-output Viterbi search).
  Decision Trace(std::int64_t from, State state, std::int64_t to) const {
    float confidence = std::numeric_limits<float>::infinity();
    for (std::int64_t i = from;; --i) {
      const SlotRecord& record = Record(i);
      if (state == kB && record.sharedUpTo < to) confidence = std::min(confidence, record.margin);
      if (i == to) return {state, confidence};
      state = kTransitions[static_cast<std::size_t>(record.back[state])].from;
    }
  }

  // Gives the sink the symbol that slot `decided` completes, if any; when
  // the sink's expectation changes, searches the slots after it again,
  // through `newest`, under the new one.
  bool EmitAndFollow(std::int64_t decided, Decision decision, std::int64_t newest) {
    const SlotRecord& record = Record(decided);
    const Transition& tr = kTransitions[static_cast<std::size_t>(record.back[decision.state])];
    if (tr.symbol == 0) return true;
    const float confidence =
        record.followed ? guide_.ConfidenceAt(decided).value_or(decision.confidence) : decision.confidence;
    if (!sink_.Take({static_cast<TapeSymbol>(tr.symbol), record.end, confidence, decided})) return false;
    if (!(sink_.Expected() == expected_)) {
      expected_ = sink_.Expected();
      Search(decided, decision.state, newest);
    }
    return true;
  }

  void Search(std::int64_t from, State state, std::int64_t newest) {
    metric_.fill(kNone);
    metric_[state] = 0.0;
    for (std::int64_t i = from + 1; i <= newest; ++i) Advance(i, metric_);
  }

  State BestState() const { return static_cast<State>(std::max_element(metric_.begin(), metric_.end()) - metric_.begin()); }

  // The slots not yet decided, along the best path into the newest one.
  DecodeOutcome End(DecodeEnd reason, bool flush) {
    const DecodeOutcome outcome{reason, static_cast<std::int32_t>(std::lround(time_))};
    if (!flush || slots_ == 0) return outcome;
    const std::int64_t last = slots_ - 1;
    for (std::int64_t i = std::max<std::int64_t>(0, last - kDecisionDelay + 1); i <= last; ++i) {
      if (!EmitAndFollow(i, Trace(last, BestState(), i), last)) return {DecodeEnd::Sink, outcome.position};
    }
    return outcome;
  }

  static constexpr std::int64_t kRing = kDecisionDelay + 1;

  SampleWindow& window_;
  SymbolSink& sink_;
  double sign_;
  double time_;
  double period_;
  double startPeriod_;
  double amplitude_;
  double noise_;  // variance of a point about the best shape
  SymbolSet expected_;
  double lock_ = 1.0;
  std::int64_t slots_ = 0;
  Metrics metric_{};
  std::array<SlotRecord, kRing> ring_{};
  GuideCursor guide_;
};

}  // namespace

int SlotsOf(TapeSymbol symbol) {
  switch (symbol) {
    case TapeSymbol::Zero: return 2;
    case TapeSymbol::One: return 3;
    case TapeSymbol::Marker: return 4;
    case TapeSymbol::Finish: break;
  }
  return 8;
}

std::vector<SlotShape> ShapesOfBits(std::span<const std::uint8_t> bits) {
  std::vector<SlotShape> shapes;
  for (std::uint8_t bit : bits) {
    if (bit == 0) {
      shapes.insert(shapes.end(), {SlotShape{1, 0}, SlotShape{1, 0}});
    } else {
      shapes.insert(shapes.end(), {SlotShape{2, 0}, SlotShape{2, 1}, SlotShape{1, 0}});
    }
  }
  return shapes;
}

DecodeOutcome DecodeSlots(SampleWindow& window, SlotClock clock, bool inverse, SymbolSink& sink,
                          const SlotGuide& guide) {
  Decoder decoder(window, clock, inverse, sink, guide);
  return decoder.Run();
}

}  // namespace varnetta
