// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "rescue/SampleWindow.h"

namespace varnetta {

// What the slot decoder reads from the tape signal, one impulse period (a
// slot) at a time: bits, markers (an impulse of four periods) and the finish
// impulse (eight periods).
enum class TapeSymbol : char { Zero = '0', One = '1', Marker = 'M', Finish = 'F' };

struct DecodedSymbol {
  TapeSymbol symbol = TapeSymbol::Zero;
  std::int32_t end = 0;     // the sample after it
  // The log-likelihood ratio of its reading over the next best, from the
  // noise measured around it; infinite when there was no other way.
  float confidence = 0.0f;
  std::int64_t lastSlot = 0;  // the index of its last slot, counted from the clock's start
};

// Where and how the decoder starts: at the first sample of an impulse of a
// tuning sequence, with its period and the signal's amplitude there.
struct SlotClock {
  double time = 0.0;
  double period = 0.0;
  double amplitude = 0.0;
};

// The symbols that may come next besides bits: inside a header or a file's
// data the decoder reads the most likely bits, whatever else the signal
// resembles, up to what may end them.
struct SymbolSet {
  bool markers = true;
  bool finish = true;
  bool operator==(const SymbolSet&) const = default;
};

// Receives the symbols in order; returns false to end the decoding.
class SymbolSink {
 public:
  virtual bool Take(const DecodedSymbol& symbol) = 0;
  virtual SymbolSet Expected() const = 0;

 protected:
  ~SymbolSink() = default;
};

// Why a decoding ended.
enum class DecodeEnd { Sink, LockLost, StretchEnd };

struct DecodeOutcome {
  DecodeEnd reason = DecodeEnd::StretchEnd;
  std::int32_t position = 0;  // where the decoder was
};

// Bits the decoder is to read as given from slot `firstSlot` on, each with
// the confidence given: a stretch decided again on better evidence.
struct GuidedBits {
  std::int64_t firstSlot = 0;
  std::vector<std::uint8_t> bits;
  std::vector<float> confidences;
};
using SlotGuide = std::vector<GuidedBits>;  // in slot order, none overlapping

// The slots a symbol spans: a bit's impulse and reference, the marker's four,
// the finish impulse's eight.
int SlotsOf(TapeSymbol symbol);

// One slot's shape: a sine of `slots` slots seen in its slot `index`.
struct SlotShape {
  std::uint8_t slots = 0;  // 0 where nothing was read
  std::uint8_t index = 0;
  bool operator==(const SlotShape&) const = default;
};

// The slot shapes of bits: a 0-bit's two periods, a 1-bit's double period
// and its reference.
std::vector<SlotShape> ShapesOfBits(std::span<const std::uint8_t> bits);

// Reads the signal slot by slot from the clock on: the most likely sequence
// of slot shapes under the tape's grammar (a 0-bit is a period and a
// reference period, a 1-bit a double period and a reference, a marker four
// periods, the finish eight), found by a Viterbi search that is decided a
// fixed number of slots behind the newest; the search is held to the
// symbols the sink expects from the last symbol it was given on. The
// clock follows the signal's timing (wow, flutter, drift) and its amplitude
// (dropouts) from each slot's best reading. inverse reads the signal upside
// down. Ends when the sink says so, when the signal no longer looks like
// tape signal, or at the end of the window. Where the guide gives bits the
// decoder reads those, with the guide's confidence.
DecodeOutcome DecodeSlots(SampleWindow& window, SlotClock clock, bool inverse, SymbolSink& sink,
                          const SlotGuide& guide = {});

}  // namespace varnetta
