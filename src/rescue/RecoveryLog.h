// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rescue/SlotAttempt.h"
#include "rescue/TapeReading.h"
#include "rescue/ToneSearch.h"

namespace varnetta {

// The words deep recovery shows and writes to the work log.

// The stage text while it works.
inline constexpr std::string_view kRecoveryStage = "Глубокое восстановление";

// The head of a stretch it searches: "Глубокое восстановление, отсчёты
// first - end: найдено тонов: N."
std::string StretchText(std::int32_t first, std::int32_t end, std::size_t toneRuns);

// The head of a tone run it reads.
std::string ToneRunText(const ToneRun& run);

// The line for a tone run that gave no reading.
inline constexpr std::string_view kRunNotRead = "Не удалось.\r\n";

// The line for an attempt: the file it read, with its checksum and how sure
// its bits were, or where and why it stopped.
std::string AttemptText(const SlotAttempt& attempt);

// The line for the verdict on the best reading of a file.
const char* ReadingVerdictText(ReadingVerdict verdict);

}  // namespace varnetta
