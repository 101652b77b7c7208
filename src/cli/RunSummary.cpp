// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunSummary.h"

#include <algorithm>

#include "common/PathText.h"
#include "common/TextFormat.h"
#include "common/Utf8.h"
#include "results/LogLines.h"

namespace varnetta {

namespace {

// What the command line can do about a failure at the stage.
const char* StopHint(const AnalysisAttempt& attempt) {
  if (attempt.deepRecovery) return attempt.stage == RecognitionStage::Complete ? " (--ignore-crc saves it)" : "";
  switch (attempt.stage) {
    case RecognitionStage::Data:
    case RecognitionStage::Checksum: return " (--ignore-errors saves what was read)";
    case RecognitionStage::Complete: return attempt.checksumMatches ? "" : " (--ignore-crc saves it)";
    default: return "";
  }
}

std::string VariantText(const std::string& variant, bool deepRecovery) {
  return deepRecovery ? "deep recovery (" + variant + ")" : variant;
}

const char* VerdictText(FileVerdict verdict) {
  switch (verdict) {
    case FileVerdict::Good: return "good";
    case FileVerdict::BadChecksum: return "_BadCRC: its checksum does not match";
    case FileVerdict::BadRecognition: return "_BADRecognize: its reading broke off";
    case FileVerdict::Unsure: return "_Unsure: its checksum matches, but some bits were close calls";
  }
  return "";
}

std::string Position(std::int32_t sample, std::uint32_t rate) {
  return FormatText("%s (sample %d)", TimeOf(sample, rate).c_str(), sample);
}

// A tape name as text, without the spaces that pad it.
std::string NameText(const TapeName& name) {
  std::string text = ReplaceControlCharacters(TapeNameToText(name));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string SavedLine(const SavedFile& file) {
  return FormatText("  %s: \"%s\", address %o, length %o (octal), %s, read by %s\n",
                    ReplaceControlCharacters(Utf8FromPath(file.path)).c_str(),
                    NameText(file.record.name).c_str(), unsigned{file.record.address},
                    unsigned{file.record.length}, VerdictText(file.verdict),
                    VariantText(file.variant, file.deepRecovery).c_str());
}

// Why nothing came of the attempts, and where the furthest stopped.
std::string FurthestText(const AnalysisAttempt* furthest, std::uint32_t rate) {
  if (furthest == nullptr || furthest->stage == RecognitionStage::Tuning) return "no tuning sequence was found";
  return FormatText("the furthest analysis, %s, stopped at %s: %s%s",
                    VariantText(furthest->variant, furthest->deepRecovery).c_str(),
                    Position(furthest->stop, rate).c_str(), furthest->reason.c_str(), StopHint(*furthest));
}

const AnalysisAttempt* FurthestIn(const PieceAccount& piece) {
  const AnalysisAttempt* furthest = nullptr;
  for (const AnalysisAttempt& attempt : piece.attempts) {
    if (furthest == nullptr || GotFurther(attempt, *furthest)) furthest = &attempt;
  }
  return furthest;
}

// Pieces of a multi-file recording that gave nothing, when others did.
std::string EmptyPieceLines(const RecordingAccount& account) {
  std::string lines;
  for (const PieceAccount& piece : account.pieces) {
    if (!piece.saved.empty()) continue;
    lines += FormatText("  piece %d, %s to %s: nothing recovered: %s\n", piece.number,
                        TimeOf(piece.first, account.sampleRate).c_str(), TimeOf(piece.end, account.sampleRate).c_str(),
                        FurthestText(FurthestIn(piece), account.sampleRate).c_str());
  }
  return lines;
}

}  // namespace

std::string RecordingSummary(const std::string& path, const QueuedRecordingResult& result) {
  if (!result.loaded) return {};
  const RecordingAccount& account = result.processed.account;
  const std::string shown = ReplaceControlCharacters(path);
  const std::int32_t files = FilesWritten(account);
  if (files == 0) {
    // The list log's word on it, as the sweep wrote it.
    const bool swept = std::any_of(account.pieces.begin(), account.pieces.end(), [](const PieceAccount& piece) {
      return std::any_of(piece.attempts.begin(), piece.attempts.end(),
                         [](const AnalysisAttempt& attempt) { return !attempt.deepRecovery; });
    });
    const std::string_view listLog = swept ? kListLogNothingSaved : kListLogTuningNotFound;
    return FormatText("varnetta-cli: nothing recovered from %s: %s (\"%.*s\")\n", shown.c_str(),
                      FurthestText(FurthestAttempt(account), account.sampleRate).c_str(),
                      static_cast<int>(listLog.size()), listLog.data());
  }
  std::string text = FormatText("varnetta-cli: %s: %d file%s saved\n", shown.c_str(), files, files == 1 ? "" : "s");
  for (const PieceAccount& piece : account.pieces) {
    for (const SavedFile& file : piece.saved) text += SavedLine(file);
  }
  if (account.multiFile) text += EmptyPieceLines(account);
  if (account.moreTuningAt) {
    text += FormatText("  note: another tuning sequence starts at %s, after the file that was read: the recording "
                       "may hold more files, which --multi-file reads\n",
                       Position(*account.moreTuningAt, account.sampleRate).c_str());
  }
  return text;
}

void RunTotals::Add(const QueuedRecordingResult& result) {
  ++recordings_;
  if (!result.loaded) {
    ++unreadable_;
    return;
  }
  const RecordingAccount& account = result.processed.account;
  if (FilesWritten(account) == 0) ++gaveNothing_;
  for (const PieceAccount& piece : account.pieces) {
    for (const SavedFile& file : piece.saved) ++byVerdict_[static_cast<int>(file.verdict)];
  }
}

std::string RunTotals::Line() const {
  std::int32_t files = 0;
  for (std::int32_t count : byVerdict_) files += count;
  std::string kinds;
  for (FileVerdict verdict :
       {FileVerdict::Good, FileVerdict::Unsure, FileVerdict::BadChecksum, FileVerdict::BadRecognition}) {
    const std::int32_t count = byVerdict_[static_cast<int>(verdict)];
    if (count == 0) continue;
    if (!kinds.empty()) kinds += ", ";
    kinds += FormatText("%d %s", count, verdict == FileVerdict::Good ? "good" : std::string(VerdictSuffix(verdict)).c_str());
  }
  std::string line = FormatText("varnetta-cli: %d recording%s: %d file%s saved", recordings_,
                                recordings_ == 1 ? "" : "s", files, files == 1 ? "" : "s");
  if (!kinds.empty()) line += " (" + kinds + ")";
  if (gaveNothing_ > 0) line += FormatText(", %d gave nothing", gaveNothing_);
  if (unreadable_ > 0) line += FormatText(", %d could not be read", unreadable_);
  return line + "\n";
}

}  // namespace varnetta
