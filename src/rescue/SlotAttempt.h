// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "rescue/SlotDecoder.h"
#include "rescue/TapeGrammar.h"
#include "rescue/TapeReading.h"
#include "results/AnalysisAttempt.h"

namespace varnetta {

// One run of the slot decoder from a tone run on: the signal it read, and
// its best whole reading or how far it got.
struct SlotAttempt {
  SignalRead signal;
  std::optional<SymbolReading> reading;  // whole readings only
  std::optional<GrammarFailure> failure;
  DecodeOutcome outcome;
};

}  // namespace varnetta
