// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "results/AnalysisAttempt.h"
#include "results/RecordingAccount.h"

namespace varnetta {

// The record's values in words, for every front end alike: English for the
// command line and the JSON report, Russian for the desktop program; and
// the identifiers the JSON report gives them.
enum class Language { English, Russian };

// Why an analysis stopped; "" for a good reading.
std::string_view StopReasonText(StopReason reason, Language language);
// Such as "no-data-sync"; "" for a good reading.
std::string_view StopReasonId(StopReason reason);

// What a saved file's verdict says of it, such as "_BadCRC: its checksum does
// not match".
std::string_view VerdictText(FileVerdict verdict, Language language);

// The signal a reading took, by the name the work log gives it: the sweep's
// "Фронты:Левый Г" or "Уровни:Микс Ф", deep recovery's "Микс (инверсия)".
std::string VariantLabel(const SignalRead& signal);
// The same as an identifier, such as "edges-left-smoothed" or "deep-mix-inverted".
std::string VariantId(const SignalRead& signal);
// The analysis that made a reading: the sweep's variant, or "deep recovery
// (<variant>)".
std::string AnalysisText(const SignalRead& signal, Language language);

}  // namespace varnetta
