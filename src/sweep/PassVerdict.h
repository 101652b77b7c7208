// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "results/RecordingAccount.h"
#include "results/StageReport.h"
#include "results/Tally.h"
#include "results/TapeFileOutput.h"
#include "settings/AppSettings.h"
#include "tape/RecognitionStage.h"
#include "tape/TapeFile.h"

namespace varnetta {

// Where the verdict of a pass takes effect.
struct PassOutput {
  const AppSettings& settings;       // IgnoreCRC, IgnoreErrors, UseLongBinFormat
  const std::filesystem::path& dir;  // where .bin files are written
  StageReport& report;               // the stage and the work log
  SweepTallies& tallies;
};

// What a pass led to.
struct PassEffect {
  bool checksumMatches = false;  // it read the whole tape file and its checksum matched
  std::uint16_t computedChecksum = 0;
  // What its save did: the file it wrote, when it was the first pass of the
  // sweep to read that tape file, or why that file could not be written;
  // and what the file's name says of it.
  TapeFileSave save;
  FileVerdict verdict = FileVerdict::Good;
  // The setting that saves the pass's reading when it is not good.
  SaveOverride saveOverride = SaveOverride::None;
};

// What one recognition pass leads to, once Recognize has filled record and
// stopped at stage: the checksum is verified over the pass's data, and by
// IgnoreCRC and IgnoreErrors the pass is saved (SaveTapeFile, with "_BadCRC"
// or "_BADRecognize" when saved in spite of a fault) and/or counted as a
// failure (NoteFailure). The verdict is set as the stage and written to the
// work log, followed by the message of the save. data holds the bytes the
// pass read itself, and is null when it read none.
PassEffect ActOnRecognition(const PassOutput& output, RecognitionStage stage, const TapeFile& record,
                            const std::vector<std::uint8_t>* data);

}  // namespace varnetta
