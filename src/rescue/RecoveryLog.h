// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "results/AnalysisAttempt.h"
#include "rescue/SlotDecoder.h"
#include "rescue/TapeGrammar.h"
#include "rescue/TapeReading.h"

namespace varnetta {

// The outcome of one run of the decoder: its best reading, or how far it got.
struct Attempt {
  SignalRead signal;
  std::optional<SymbolReading> reading;  // whole readings only
  std::optional<GrammarFailure> failure;
  DecodeOutcome outcome;
};

// The work log's line for an attempt: the file it read, with its checksum
// and how sure its bits were, or where and why it stopped.
std::string AttemptText(const Attempt& attempt);

// The work log's line for the verdict on the best reading of a file.
const char* VerdictText(ReadingVerdict verdict);

}  // namespace varnetta
