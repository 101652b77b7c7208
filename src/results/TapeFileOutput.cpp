// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/TapeFileOutput.h"

#include <algorithm>
#include <optional>

#include "common/PathText.h"
#include "results/BinLayout.h"
#include "results/OutputNames.h"
#include "results/UniquePath.h"

namespace varnetta {

namespace {

// First entry the predicate accepts, found by a linear scan; null when none does.
TallyEntry* FindEntry(Tally& tally, auto matches) {
  const auto found = std::find_if(tally.begin(), tally.end(), matches);
  return found == tally.end() ? nullptr : &*found;
}

// A new entry starts with a count of 1 and the record's address, length and checksum.
TallyEntry NewEntry(std::string name, const TapeFields& record) {
  return TallyEntry{std::move(name), 1, record.address, record.length, record.checksum};
}

}  // namespace

TapeFileSave SaveTapeFile(Tally& savedTally, const std::filesystem::path& dir, bool longLayout,
                          std::string_view suffix, const TapeFields& record, const std::vector<std::uint8_t>* data) {
  TapeFileSave save;
  // No data means there is nothing to save: saved stays false and failure stays empty.
  if (data == nullptr) return save;
  // Repeats are matched by checksum alone, so a record with another name but the same checksum is
  // counted, not written.
  TallyEntry* repeat = FindEntry(savedTally, [&](const TallyEntry& e) { return e.checksum == record.checksum; });
  if (repeat != nullptr) {
    ++repeat->count;
    save.saved = true;
    return save;
  }
  UniqueFileWrite written =
      WriteUniqueFile(dir / PathFromUtf8(BinFileName(record.name, suffix)), EncodeBinFile(record, *data, longLayout));
  // No entry is added on failure, so a later pass with the same checksum tries to write again.
  if (!written.path) {
    save.failure = std::move(written.failure);
    return save;
  }
  // The name actually given, which is numbered when the wanted one was taken.
  savedTally.push_back(NewEntry(Utf8FromPath(written.path->filename()), record));
  save.saved = true;
  save.written = std::move(written.path);
  return save;
}

void NoteFailure(Tally& failureTally, const TapeFields& record) {
  std::string label = FailureLabel(record);
  TallyEntry* known = FindEntry(failureTally, [&](const TallyEntry& e) { return e.name == label; });
  if (known != nullptr) {
    ++known->count;
  } else {
    failureTally.push_back(NewEntry(std::move(label), record));
  }
}

}  // namespace varnetta
