// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/RecordingAccount.h"

#include <algorithm>

#include "common/TextFormat.h"
#include "results/TapeFileOutput.h"

namespace varnetta {

namespace {

// Counts, across every piece, the saved entries whose Written() equals the flag. FilesWritten and
// FilesNotWritten therefore add up to the number of entries in all pieces' saved lists.
std::int32_t CountFiles(const RecordingAccount& account, bool written) {
  std::int32_t files = 0;
  for (const PieceAccount& piece : account.pieces) {
    files += static_cast<std::int32_t>(std::count_if(piece.saved.begin(), piece.saved.end(),
                                                     [&](const SavedFile& file) { return file.Written() == written; }));
  }
  return files;
}

}  // namespace

std::int32_t FilesWritten(const RecordingAccount& account) { return CountFiles(account, true); }

std::int32_t FilesNotWritten(const RecordingAccount& account) { return CountFiles(account, false); }

void NoteFile(std::vector<SavedFile>& files, SavedFile file) {
  // Only an unwritten entry with the same tape checksum is matched, so written entries are never
  // replaced and two writes of one checksum both stay.
  const auto unwritten = std::find_if(files.begin(), files.end(), [&](const SavedFile& noted) {
    return !noted.Written() && noted.fields.checksum == file.fields.checksum;
  });
  // No unwritten match appends the file. A match and a written file replace the failure in place,
  // keeping its position. A match and another failure drop the new file, so each checksum keeps
  // one failure.
  if (unwritten == files.end()) {
    files.push_back(std::move(file));
  } else if (file.Written()) {
    *unwritten = std::move(file);
  }
}

std::string_view VerdictSuffix(FileVerdict verdict) {
  switch (verdict) {
    case FileVerdict::BadChecksum: return kBadChecksumSuffix;
    case FileVerdict::BadRecognition: return kBadRecognitionSuffix;
    case FileVerdict::Unsure: return kUnsureSuffix;
    case FileVerdict::Good: break;
  }
  // Good, like any value outside the listed cases, gives the empty suffix.
  return "";
}

// The first attempt is kept unless a later one GotFurther than it, so ties go to the earlier
// attempt. A piece with no attempts gives null.
const AnalysisAttempt* FurthestAttempt(const PieceAccount& piece) {
  const AnalysisAttempt* furthest = nullptr;
  for (const AnalysisAttempt& attempt : piece.attempts) {
    if (furthest == nullptr || GotFurther(attempt, *furthest)) furthest = &attempt;
  }
  return furthest;
}

const AnalysisAttempt* FurthestAttempt(const RecordingAccount& account) {
  const AnalysisAttempt* furthest = nullptr;
  for (const PieceAccount& piece : account.pieces) {
    const AnalysisAttempt* inPiece = FurthestAttempt(piece);
    // Pieces whose own furthest is null are passed over, and ties across pieces also go to the
    // earlier one.
    if (inPiece != nullptr && (furthest == nullptr || GotFurther(*inPiece, *furthest))) furthest = inPiece;
  }
  return furthest;
}

const AnalysisAttempt* PictureAttempt(const PieceAccount& piece) {
  const AnalysisAttempt* shown = nullptr;
  for (const AnalysisAttempt& attempt : piece.attempts) {
    // Attempts without a trace never count. The first good traced attempt returns at once;
    // otherwise the traced one that got furthest is kept, the earliest on ties.
    if (!attempt.trace) continue;
    if (attempt.Good()) return &attempt;
    if (shown == nullptr || GotFurther(attempt, *shown)) shown = &attempt;
  }
  return shown;
}

void KeepPictureTracesOnly(RecordingAccount& account) {
  for (PieceAccount& piece : account.pieces) {
    const AnalysisAttempt* shown = PictureAttempt(piece);
    for (AnalysisAttempt& attempt : piece.attempts) {
      // Matches by address, so when PictureAttempt gives null, every trace of the piece is
      // dropped.
      if (&attempt != shown) attempt.trace.reset();
    }
  }
}

void ForgetTraces(RecordingAccount& account) {
  for (PieceAccount& piece : account.pieces) {
    for (AnalysisAttempt& attempt : piece.attempts) attempt.trace.reset();
  }
  account.envelope.reset();
}

Envelope EnvelopeOf(ChannelWindow& channel, std::int32_t columns) {
  Envelope envelope;
  const auto samples = static_cast<std::int64_t>(channel.size());
  // The column width is the ceiling of samples over columns, and at least 1. For example, 10 000
  // samples in 1400 columns gives 8 per column and so 1250 columns, fewer than asked. An empty
  // channel gives no columns.
  envelope.samplesPerColumn = static_cast<std::int32_t>(std::max<std::int64_t>(1, (samples + columns - 1) / columns));
  for (std::int64_t first = 0; first < samples; first += envelope.samplesPerColumn) {
    const std::int64_t end = std::min(samples, first + envelope.samplesPerColumn);
    // Seeds low and high with the column's first sample, so the minimum and maximum start from a
    // real value.
    double low = channel.Around(static_cast<std::size_t>(first))[static_cast<std::size_t>(first)];
    double high = low;
    for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end);) {
      const ChannelWindow::Stretch stretch = channel.Around(i);
      // Each Around(i) stretch is walked up to the sooner of its end and the column's end, then
      // the outer loop asks for the next stretch. This lets a column span several stretches.
      for (const std::size_t stop = std::min(static_cast<std::size_t>(end), stretch.end); i < stop; ++i) {
        low = std::min(low, stretch[i]);
        high = std::max(high, stretch[i]);
      }
    }
    envelope.low.push_back(static_cast<float>(low));
    envelope.high.push_back(static_cast<float>(high));
  }
  return envelope;
}

std::string TimeOf(RecordingPosition position, std::uint32_t sampleRate) {
  // The sample is multiplied by 1000 in 64 bits and truncated. Sample 100 000 at 44 100 Hz gives
  // 2267 ms, shown as "00:02.267". Minutes are not wrapped at 60, and a zero rate gives
  // "00:00.000".
  const std::int64_t milliseconds = sampleRate == 0 ? 0 : std::int64_t{position.Sample()} * 1000 / sampleRate;
  return FormatText("%02lld:%02lld.%03lld", static_cast<long long>(milliseconds / 60000),
                    static_cast<long long>(milliseconds / 1000 % 60), static_cast<long long>(milliseconds % 1000));
}

}  // namespace varnetta
