// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "common/ChannelProducer.h"
#include "rescue/ChannelVariants.h"
#include "rescue/SlotDecoder.h"
#include "results/AnalysisAttempt.h"
#include "tape/ImpulseTrace.h"

namespace varnetta {

// The symbols a decoding read, as the impulses and bits of a picture: a
// symbol is one stretch of the signal, a bit's spanning its data impulse and
// its reference.
class SymbolTrace {
 public:
  void Add(const DecodedSymbol& symbol);
  const ImpulseTrace& Measured() const { return measured_; }

 private:
  ImpulseTrace measured_;
  std::int32_t lastEnd_ = -1;
};

// The variant's signal (its weighted sum of channels) around `stop`, with
// what the attempt measured.
AnalysisTrace TraceOf(ChannelSet& source, const Variant& variant, const SymbolTrace& symbols, std::int32_t stop);

}  // namespace varnetta
