// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/LogLines.h"

#include "common/TextFormat.h"
#include "common/Utf8.h"

namespace varnetta {

namespace {

// "<name>\t\t<address>\t<length>"
std::string NameAddressLength(const TallyEntry& entry) {
  // %o prints octal: address 512 appears as 1000, and length 8 as 10.
  return entry.name + FormatText("\t\t%o\t%o", unsigned{entry.address}, unsigned{entry.length});
}

// "\t(<label>, first, end):\t" with the bounds in nine columns.
std::string StretchHead(std::string_view label, RecordingPosition first, RecordingPosition end) {
  // %.*s takes the label's size because a string_view need not end in a NUL. %9d pads each bound
  // to nine columns, so 44100 gets four leading spaces.
  return FormatText("\t(%.*s, %9d, %9d):\t", static_cast<int>(label.size()), label.data(), first.Sample(), end.Sample());
}

}  // namespace

std::string ListLogTuningNotFound(std::string_view recordingPath) {
  // Control characters in the path become '?', so a newline in a file name cannot break the
  // entry's line.
  return ReplaceControlCharacters(recordingPath) + ":\t" + std::string(kListLogTuningNotFound) + "\n";
}

std::string ListLogRecordingHead(std::string_view recordingPath) {
  return ReplaceControlCharacters(recordingPath) + ":\t";
}

std::string ListLogRecordingLine(std::string_view recordingPath) {
  return ReplaceControlCharacters(recordingPath) + "\n";
}

std::string ListLogSegmentHead(std::int32_t fileNumber, RecordingPosition first, RecordingPosition end) {
  // %02d pads the number: piece 3 gives "03", and piece 12 stays "12".
  return StretchHead(FormatText("%02d", fileNumber), first, end);
}

std::string ListLogRecoveredFile(const TallyEntry& file, RecordingPosition first, RecordingPosition end) {
  // A one-entry tally lets ListLogSavedFiles supply the name, address, length and final newline.
  return StretchHead("ГВ", first, end) + ListLogSavedFiles(Tally{file});
}

std::string ListLogNothingSaved(const Tally& failures) {
  std::string text = std::string(kListLogNothingSaved) + "\n";
  for (const TallyEntry& failure : failures) text += "\t\t" + NameAddressLength(failure) + "\n";
  return text;
}

std::string ListLogSavedFiles(const Tally& saved) {
  std::string text;
  for (const TallyEntry& file : saved) {
    // The separator goes only between entries, so two files give their two texts joined by one
    // separator; an empty tally gives "\n" alone.
    if (!text.empty()) text += "\n\t\t";
    text += NameAddressLength(file);
  }
  return text + "\n";
}

std::string ListLogEndOfTape() { return "Конец кассеты.\n"; }

std::string ListLogEntry(std::string_view recordingPath, const RecordingPiece& piece, const Tally& saved,
                         const Tally& failures) {
  std::string text;
  if (piece.wholeRecording) {
    text = ListLogRecordingHead(recordingPath);
  } else {
    // A tape cut into pieces gets its path on a line of its own once, before piece 1; later pieces
    // add only their segment heads. A whole recording puts its result on the path's line.
    if (piece.fileNumber == 1) text = ListLogRecordingLine(recordingPath);
    text += ListLogSegmentHead(piece.fileNumber, piece.first, piece.end);
  }
  return text + (saved.empty() ? ListLogNothingSaved(failures) : ListLogSavedFiles(saved));
}

std::string RecordingLogSegmentPrefix(std::int32_t fileNumber) { return FormatText("(%02d): ", fileNumber); }

std::string RecordingLogCounts(const Tally& entries) {
  std::string text;
  for (const TallyEntry& entry : entries) text += entry.name + FormatText(" -- %d раз.\n", entry.count);
  return text;
}

std::string RecordingLogEntry(const RecordingPiece& piece, const Tally& saved, const Tally& failures) {
  if (saved.size() == 1) return {};
  // Only a piece of a cut tape gets the "(NN): " prefix; a whole recording's entry starts directly
  // with its lines.
  std::string text = piece.wholeRecording ? std::string() : RecordingLogSegmentPrefix(piece.fileNumber);
  if (saved.empty()) return text + std::string(kListLogNothingSaved) + "\n" + RecordingLogCounts(failures);
  return text + RecordingLogCounts(saved);
}

}  // namespace varnetta
