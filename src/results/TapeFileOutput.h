// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/Tally.h"
#include "tape/TapeFile.h"

namespace varnetta {

// File-name suffixes of files saved in spite of a fault, and of a file whose
// checksum matches but whose bits were not all read surely.
inline constexpr std::string_view kBadChecksumSuffix = "_BadCRC";
inline constexpr std::string_view kBadRecognitionSuffix = "_BADRecognize";
inline constexpr std::string_view kUnsureSuffix = "_Unsure";

// What SaveTapeFile did.
struct TapeFileSave {
  bool saved = false;                            // written now, or a repeat of one written before
  std::optional<std::filesystem::path> written;  // the file written now
  std::string failure;  // why a reading with data to save could not be written
};

// Writes one decoded tape file into dir, once per tape checksum in a sweep.
// data is the pass's data bytes, or null when the pass has none. A checksum
// already in savedTally is a repeat: its count goes up and nothing is
// written. Otherwise the file is created under a name that nothing exists
// under yet (BinFileName + suffix, numbered by MakeUniquePath) in the long
// layout or the short one, and is added to savedTally. When no name is free
// or the file cannot be created or written, no part of it is left behind and
// no tally entry is added.
TapeFileSave SaveTapeFile(Tally& savedTally, const std::filesystem::path& dir, bool longLayout,
                          std::string_view suffix, const TapeFields& record, const std::vector<std::uint8_t>* data);

// Counts a failed pass under its FailureLabel: the count of an entry with that
// label goes up, or a new entry is appended with the record's address, length
// and checksum.
void NoteFailure(Tally& failureTally, const TapeFields& record);

}  // namespace varnetta
