// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "rescue/SlotAttempt.h"
#include "results/RecordingAccount.h"

namespace varnetta {

// Deep recovery in the record's terms: its attempts as the stages of a
// recognition tell them, its readings' verdicts as the names of files. Its
// positions are the recording's own samples.

// How far an attempt got, why it stopped there and what it read.
AnalysisAttempt RecordOf(const SlotAttempt& attempt);

// An attempt that a stop cut short: how far its furthest start had got, if
// any had, and the end of the last symbol it read, if it read one.
AnalysisAttempt StoppedRecordOf(const SignalRead& signal, const GrammarFailure* furthest,
                                std::optional<std::int32_t> lastEnd);

FileVerdict FileVerdictOf(ReadingVerdict verdict);

// A reading written to `path`.
SavedFile SavedFileOf(const SymbolReading& reading, const SignalRead& signal, FileVerdict verdict,
                      std::filesystem::path path);

}  // namespace varnetta
