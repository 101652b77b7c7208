// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunSummary.h"

#include <algorithm>

#include "common/PathText.h"
#include "common/TextFormat.h"
#include "common/Utf8.h"
#include "results/LogLines.h"
#include "results/RecordTexts.h"
#include "settings/SettingsTable.h"

namespace varnetta {

namespace {

// What the command line can do about the reading: the option of the
// setting that saves it all the same.
std::string SaveHint(const AnalysisAttempt& attempt) {
  // Only the two overrides print a hint. The option's spelling comes from the settings table, so
  // the hint matches the option the command line accepts, and the returned text starts with a
  // space so it can be appended directly.
  switch (attempt.saveOverride) {
    case SaveOverride::None: break;
    case SaveOverride::IgnoreCrc: return FormatText(" (%s saves it)", SettingNamed("IgnoreCRC").cli.option);
    case SaveOverride::IgnoreErrors:
      return FormatText(" (%s saves what was read)", SettingNamed("IgnoreErrors").cli.option);
  }
  return {};
}

std::string Position(RecordingPosition position, std::uint32_t rate) {
  // The time within the recording, followed by its sample number in parentheses.
  return FormatText("%s (sample %d)", TimeOf(position, rate).c_str(), position.Sample());
}

// A tape name as text, without the spaces that pad it.
std::string NameText(const TapeName& name) {
  std::string text = ReplaceControlCharacters(TapeNameToText(name));
  // Trailing pad spaces are cut: "GAME    " gives "GAME". If the name is all spaces,
  // find_last_not_of returns npos, and npos + 1 wraps to 0, which empties the text.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string SavedLine(const SavedFile& file) {
  // A file that was read but not written shows its write failure in place of a path.
  const std::string where =
      file.Written() ? ReplaceControlCharacters(Utf8FromPath(file.path)) : "NOT SAVED (" + file.writeFailure + ")";
  // Address and length are printed in octal. The braces widen them to unsigned for %o and reject
  // any narrowing.
  return FormatText("  %s: \"%s\", address %o, length %o (octal), %s, read by %s\n", where.c_str(),
                    NameText(file.fields.name).c_str(), unsigned{file.fields.address}, unsigned{file.fields.length},
                    std::string(VerdictText(file.verdict, Language::English)).c_str(),
                    AnalysisText(file.signal, Language::English).c_str());
}

// What cut the reading of the recording short, if anything did.
std::string IncompleteLine(const RecordingAccount& account) {
  // A read failure outranks an interruption, so at most one incomplete line is printed.
  if (account.readFailure) {
    return FormatText("  incomplete: the recording could not be read from %s on: %s\n",
                      Position(account.readFailure->at, account.sampleRate).c_str(),
                      account.readFailure->reason.c_str());
  }
  if (account.interrupted) return "  interrupted: what follows the last file listed was not read\n";
  return {};
}

// Why nothing came of the attempts, and where the furthest stopped.
std::string FurthestText(const AnalysisAttempt* furthest, std::uint32_t rate) {
  // With no attempt, or one that stopped at Tuning, there is no position worth giving. Otherwise a
  // missing stop prints as a default position.
  if (furthest == nullptr || furthest->stage == RecognitionStage::Tuning) return "no tuning sequence was found";
  return FormatText("the furthest analysis, %s, stopped at %s: %s%s",
                    AnalysisText(furthest->signal, Language::English).c_str(),
                    Position(furthest->stop.value_or(RecordingPosition()), rate).c_str(),
                    std::string(StopReasonText(furthest->reason, Language::English)).c_str(),
                    SaveHint(*furthest).c_str());
}

// Pieces of a multi-file recording that gave nothing, when others did.
std::string EmptyPieceLines(const RecordingAccount& account) {
  std::string lines;
  for (const PieceAccount& piece : account.pieces) {
    // A piece with any saved entry, written or not, counts as having given something.
    if (!piece.saved.empty()) continue;
    lines += FormatText("  piece %d, %s to %s: nothing recovered: %s\n", piece.number,
                        TimeOf(piece.first, account.sampleRate).c_str(), TimeOf(piece.end, account.sampleRate).c_str(),
                        FurthestText(FurthestAttempt(piece), account.sampleRate).c_str());
  }
  return lines;
}

}  // namespace

std::string RecordingSummary(const RecordingOutcome& outcome) {
  // A recording that did not load gives no summary text.
  if (!outcome.loaded) return {};
  const RecordingAccount& account = outcome.account;
  const std::string shown = ReplaceControlCharacters(outcome.path);
  const std::int32_t files = FilesWritten(account);
  const std::int32_t notWritten = FilesNotWritten(account);
  // Nothing was read, and the run was interrupted.
  if (account.interrupted && files == 0 && notWritten == 0) {
    return FormatText("varnetta-cli: %s: interrupted before any file was read\n", shown.c_str());
  }
  if (files == 0 && notWritten == 0) {
    // The list log's word on it, as the sweep wrote it.
    const bool swept = std::any_of(account.pieces.begin(), account.pieces.end(), [](const PieceAccount& piece) {
      return std::any_of(piece.attempts.begin(), piece.attempts.end(),
                         [](const AnalysisAttempt& attempt) { return !ByDeepRecovery(attempt.signal); });
    });
    const std::string_view listLog = swept ? kListLogNothingSaved : kListLogTuningNotFound;
    return FormatText("varnetta-cli: nothing recovered from %s: %s (\"%.*s\")\n", shown.c_str(),
                      FurthestText(FurthestAttempt(account), account.sampleRate).c_str(),
                      static_cast<int>(listLog.size()), listLog.data()) +
           IncompleteLine(account);
  }
  // Pluralization: "1 file saved", but "2 files saved" and "0 files saved".
  std::string text = FormatText("varnetta-cli: %s: %d file%s saved", shown.c_str(), files, files == 1 ? "" : "s");
  if (notWritten > 0) text += FormatText(", %d read but not saved", notWritten);
  text += "\n";
  for (const PieceAccount& piece : account.pieces) {
    for (const SavedFile& file : piece.saved) text += SavedLine(file);
  }
  // Only multi-file mode lists the empty pieces, since a single piece that gave nothing was
  // handled above.
  if (account.multiFile) text += EmptyPieceLines(account);
  text += IncompleteLine(account);
  // A tuning sequence found after the file that was read is pointed out, together with the option
  // that would read it.
  if (account.moreTuningAt) {
    text += FormatText("  note: another tuning sequence starts at %s, after the file that was read: the recording "
                       "may hold more files, which --multi-file reads\n",
                       Position(*account.moreTuningAt, account.sampleRate).c_str());
  }
  return text;
}

std::string RecordingErrors(const RecordingOutcome& outcome) {
  if (!outcome.loaded) return {};
  const RecordingAccount& account = outcome.account;
  const std::int32_t notWritten = FilesNotWritten(account);
  // An interruption alone is not an error. Only unsaved files or a read failure produce text for
  // the error stream.
  if (notWritten == 0 && !account.readFailure) return {};
  std::string text = FormatText("varnetta-cli: %s:", ReplaceControlCharacters(outcome.path).c_str());
  // The headline names unsaved files when there are any, and otherwise the read failure.
  text += notWritten > 0 ? FormatText(" %d file%s read but not saved\n", notWritten, notWritten == 1 ? "" : "s")
                         : " not read to its end\n";
  for (const PieceAccount& piece : account.pieces) {
    for (const SavedFile& file : piece.saved) {
      // Only files that failed to write are repeated here.
      if (!file.Written()) text += SavedLine(file);
    }
  }
  return text + IncompleteLine(account);
}

std::string RunTotalsLine(const RunRecord& run, std::size_t notBegun) {
  // Recordings that were never begun are included in the total.
  const auto recordings = static_cast<std::int32_t>(run.size() + notBegun);
  std::int32_t unreadable = 0;
  std::int32_t gaveNothing = 0;
  std::int32_t notWritten = 0;
  std::int32_t incomplete = 0;
  // Four counters, one for each verdict that the loop below lists.
  std::int32_t byVerdict[4] = {};  // indexed by FileVerdict
  for (const RecordingOutcome& outcome : run) {
    if (!outcome.loaded) {
      ++unreadable;
      continue;
    }
    const std::int32_t unsaved = FilesNotWritten(outcome.account);
    // Interrupted recordings that gave nothing are counted under "interrupted", not "gave
    // nothing".
    if (FilesWritten(outcome.account) == 0 && unsaved == 0 && !outcome.account.interrupted) ++gaveNothing;
    notWritten += unsaved;
    if (outcome.account.readFailure) ++incomplete;
    for (const PieceAccount& piece : outcome.account.pieces) {
      for (const SavedFile& file : piece.saved) {
        // Only written files are counted by verdict, so the sum below is the number of files
        // saved.
        if (file.Written()) ++byVerdict[static_cast<int>(file.verdict)];
      }
    }
  }
  std::int32_t files = 0;
  for (std::int32_t count : byVerdict) files += count;
  std::string kinds;
  // The kinds are listed in a fixed order and zero counts are left out. Two good files and one
  // unsure file give "2 good, " followed by "1" and that verdict's suffix.
  for (FileVerdict verdict :
       {FileVerdict::Good, FileVerdict::Unsure, FileVerdict::BadChecksum, FileVerdict::BadRecognition}) {
    const std::int32_t count = byVerdict[static_cast<int>(verdict)];
    if (count == 0) continue;
    if (!kinds.empty()) kinds += ", ";
    kinds += FormatText("%d %s", count, verdict == FileVerdict::Good ? "good" : std::string(VerdictSuffix(verdict)).c_str());
  }
  std::string line = FormatText("varnetta-cli: %d recording%s: %d file%s saved", recordings,
                                recordings == 1 ? "" : "s", files, files == 1 ? "" : "s");
  if (!kinds.empty()) line += " (" + kinds + ")";
  if (notWritten > 0) line += FormatText(", %d read but not saved", notWritten);
  if (gaveNothing > 0) line += FormatText(", %d gave nothing", gaveNothing);
  if (incomplete > 0) line += FormatText(", %d could not be read to the end", incomplete);
  if (unreadable > 0) line += FormatText(", %d could not be read", unreadable);
  // Counted over every outcome in the run, so an interrupted recording is also included in the
  // totals above.
  const auto interrupted = std::count_if(run.begin(), run.end(), [](const RecordingOutcome& outcome) {
    return outcome.account.interrupted;
  });
  if (interrupted > 0) line += FormatText(", %d interrupted", static_cast<int>(interrupted));
  // For example: "varnetta-cli: 3 recordings: 2 files saved (2 good), 1 gave nothing, 1 not
  // begun".
  if (notBegun > 0) line += FormatText(", %d not begun", static_cast<int>(notBegun));
  return line + "\n";
}

}  // namespace varnetta
