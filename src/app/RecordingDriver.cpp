// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecordingDriver.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/ProcessingContext.h"
#include "common/PathText.h"
#include "common/TextFormat.h"
#include "common/TwoThreads.h"
#include "results/LogFiles.h"
#include "results/LogLines.h"
#include "sweep/Sweep.h"
#include "sweep/Tolerances.h"
#include "rescue/DeepRecovery.h"
#include "tape/ChannelAlignment.h"

namespace varnetta {

namespace {

// Opens channel `channel` of the clip's samples [first, first + length).
ChannelOpener PartOpener(const AudioClip& clip, std::int32_t channel, std::int32_t first, std::int32_t length,
                         const StopRequest& stop) {
  return [&clip, channel, first, length, &stop] {
    return std::make_unique<ChannelPart>(clip.OpenChannel(channel, &stop), first, length);
  };
}

// Opens the mix of the first two channels of the clip's samples
// [first, first + length), the left one read ahead by shift.
ChannelOpener MixOpener(const AudioClip& clip, std::int32_t first, std::int32_t length, std::int32_t shift,
                        const StopRequest& stop) {
  return [&clip, first, length, shift, &stop] {
    constexpr std::int32_t kBoth[] = {0, 1};
    std::vector<std::unique_ptr<ChannelProducer>> both = clip.OpenChannels(kBoth, &stop);
    return std::make_unique<MixedChannel>(std::make_unique<ChannelPart>(std::move(both[0]), first, length),
                                          std::make_unique<ChannelPart>(std::move(both[1]), first, length), shift);
  };
}

// Hands the work clip the source's samples [first, end) to sweep: its
// channels, and for a stereo recording their mix as a third.
void AssignChannels(ProcessingContext& context, std::int32_t first, std::int32_t end) {
  const AudioClip& clip = context.sourceClip;
  std::vector<ChannelOpener> channels;
  for (std::int32_t c = 0; c < std::min(clip.ChannelCount(), WorkClip::kFirstDerived); ++c) {
    channels.push_back(PartOpener(clip, c, first, end - first, context.stopRequested));
  }
  WorkClip& work = context.workClip;
  work.Assign(std::move(channels), end - first);
  if (clip.ChannelCount() != 2) return;
  ChannelWindow left = work.Open(0);
  ChannelWindow right = work.Open(1);
  const std::int32_t shift =
      AlignChannels(context.ampParser, left, right, ChannelLevels{work.Level(0), work.Level(1)}, context, context);
  work.Append(MixOpener(clip, first, end - first, shift, context.stopRequested));
}

// Sweeps the channels of the work clip and notes what each pass did; a stop
// goes on once that is noted.
SweepResult Sweep(ProcessingContext& context, const RecordingPiece& piece, ProcessedRecording& processed) {
  SweepResult result = RunSweep(context.ForSweep(), piece);
  PieceAccount& account = processed.account.pieces.emplace_back();
  account.number = piece.fileNumber;
  account.first = piece.first;
  account.end = piece.end;
  account.attempts = std::move(result.attempts);
  account.saved = std::move(result.saved);
  if (result.stopped) throw StoppedReading();
  return result;
}

// The first two channels of the recording, as deep recovery reads them.
ChannelSet RecoverySource(const AudioClip& clip, const StopRequest& stop) {
  std::vector<std::int32_t> channels;
  for (std::int32_t c = 0; c < std::min(clip.ChannelCount(), 2); ++c) channels.push_back(c);
  return ChannelSet(clip.OpenChannels(channels, &stop));
}

// Reads the stretch again with deep recovery and notes what it did in the
// piece's account; true when a stop cut it short.
bool Recover(ProcessingContext& context, ChannelSet& source, const RecoveryStretch& stretch,
             const Tally& sweepSaved, PieceAccount& piece) {
  if (stretch.end <= stretch.first) return false;
  DeepRecoveryResult result = RecoverStretch(
      DeepRecoveryInputs{context.settings, source, context.recording, context, context.keepTraces}, stretch, sweepSaved);
  std::move(result.attempts.begin(), result.attempts.end(), std::back_inserter(piece.attempts));
  std::move(result.saved.begin(), result.saved.end(), std::back_inserter(piece.saved));
  return result.stopped;
}

bool DeepRecoveryOn(const ProcessingContext& context) { return context.settings.DeepRecovery != 0; }

// Where a further tuning sequence starts after `from` in the swept left
// channel of the piece, if one does: the side holds more than the file read.
// A parser of its own searches, as the context's runs on from one recording
// to the next.
std::optional<RecordingPosition> FurtherTuning(const ProcessingContext& context, const RecordingPiece& piece,
                                               RecordingPosition from) {
  const WorkClip& work = context.workClip;
  CWaveParserAmp parser{TolerancesOf(context.settings)};
  std::int32_t start = 0;
  std::int32_t length = 0;
  ChannelWindow left = work.Open(0);
  ChannelWindow none(SignalView{});
  const ChannelFrame frame = piece.Frame();
  if (!FindTapeStart(parser, left, none, 1, ChannelLevels{work.Level(0), 0.0}, frame.IndexOf(from), start, length)) {
    return std::nullopt;
  }
  return frame.At(start);
}

void ProcessWholeRecording(ProcessingContext& context, ProcessedRecording& processed) {
  const std::int32_t samples = context.sourceClip.SampleCount();
  AssignChannels(context, 0, samples);
  const RecordingPiece whole{1, true, RecordingPosition(0), RecordingPosition(samples)};
  const SweepResult result = Sweep(context, whole, processed);
  if (result.goodFileEnd) {
    processed.account.moreTuningAt = FurtherTuning(context, whole, *result.goodFileEnd);
    return;
  }
  if (!DeepRecoveryOn(context)) return;
  ChannelSet source = RecoverySource(context.sourceClip, context.stopRequested);
  if (Recover(context, source, RecoveryStretch{whole.first, whole.end, 0.0}, result.tallies.saved,
              processed.account.pieces.back())) {
    throw StoppedReading();
  }
}

// Channel `channel` of the whole recording, read through a window of its own.
ChannelWindow RecordingChannel(const ProcessingContext& context, std::int32_t channel) {
  const AudioClip& clip = context.sourceClip;
  if (channel >= clip.ChannelCount()) return ChannelWindow(SignalView{});
  return ChannelWindow(clip.OpenChannel(channel, &context.stopRequested));
}

// The levels of the whole recording's channels, which every search reads;
// each is one long chain of additions, so the two are summed side by side.
ChannelLevels SearchLevels(const ProcessingContext& context) {
  ChannelLevels levels;
  double* const targets[] = {&levels.left, &levels.right};
  ForEachOnTwoThreads(context.sourceClip.ChannelCount() > 1 ? 2 : 1, [&](std::size_t c) {
    ChannelWindow channel = RecordingChannel(context, static_cast<std::int32_t>(c));
    *targets[c] = MeanLevel(channel);
  });
  return levels;
}

bool FindNextTapeStart(ProcessingContext& context, const ChannelLevels& levels, std::int32_t from,
                       std::int32_t& start, std::int32_t& length) {
  ChannelWindow left = RecordingChannel(context, 0);
  ChannelWindow right = RecordingChannel(context, 1);
  return FindTapeStart(context.ampParser, left, right, context.sourceClip.ChannelCount(), levels, from, start,
                       length);
}

// The stretches of a piece that no good file of its sweep accounts for:
// the whole piece, or the rest of it after the last good file; for the first
// piece also the signal before it, accounted as a piece 0 when deep recovery
// tried anything there. Blocks far quieter than the piece's tuning are gaps
// between tape files and are passed over.
void RecoverAroundPiece(ProcessingContext& context, ChannelSet& source, const RecordingPiece& piece,
                        std::int32_t tuneLength, const SweepResult& sweep, ProcessedRecording& processed) {
  constexpr double kGapBelowTuning = 0.1;
  const std::int32_t first = piece.first.Sample();
  const double gate = kGapBelowTuning * StretchRms(source, first, first + tuneLength);
  if (piece.fileNumber == 1) {
    PieceAccount before;
    before.number = 0;
    before.end = piece.first;
    const bool stopped = Recover(context, source, RecoveryStretch{RecordingPosition(0), piece.first, gate}, {}, before);
    if (!before.attempts.empty()) processed.account.pieces.insert(processed.account.pieces.begin(), std::move(before));
    if (stopped) throw StoppedReading();
  }
  if (Recover(context, source, RecoveryStretch{sweep.goodFileEnd.value_or(piece.first), piece.end, gate},
              sweep.tallies.saved, processed.account.pieces.back())) {
    throw StoppedReading();
  }
}

void ProcessPieces(ProcessingContext& context, ProcessedRecording& processed) {
  const std::int32_t samples = context.sourceClip.SampleCount();
  const RecordingLocation& recording = context.recording;
  std::int32_t start = 0;
  std::int32_t length = 0;
  const ChannelLevels levels = SearchLevels(context);
  if (!FindNextTapeStart(context, levels, 0, start, length)) {
    context.SetStage("Настроечная последовательность не найдена.");
    AppendToLog(recording.logs.list, ListLogTuningNotFound(Utf8FromPath(recording.path)), context);
    processed.continueQueue = false;
    return;
  }
  // One source for every stretch deep recovery reads, so that its buffers
  // are made once.
  ChannelSet recoverySource = RecoverySource(context.sourceClip, context.stopRequested);
  bool last = false;
  for (std::int32_t piece = 1; !last; ++piece) {
    const std::int32_t first = start;
    const std::int32_t tuneLength = length;
    if (!FindNextTapeStart(context, levels, start + length, start, length)) {
      last = true;
      start = samples;
    }
    AssignChannels(context, first, start);
    const RecordingPiece swept{piece, false, RecordingPosition(first), RecordingPosition(start)};
    const SweepResult result = Sweep(context, swept, processed);
    if (DeepRecoveryOn(context)) RecoverAroundPiece(context, recoverySource, swept, tuneLength, result, processed);
  }
  context.AppendWorkLog("Конец кассеты.\r\n");
  AppendToLog(recording.logs.list, ListLogEndOfTape(), context);
}

// Columns of the recording's outline in a picture.
constexpr std::int32_t kEnvelopeColumns = 1200;

// The recording as a whole: what it is.
RecordingAccount AccountOf(const ProcessingContext& context, const std::filesystem::path& path) {
  const AudioClip& clip = context.sourceClip;
  RecordingAccount account;
  account.path = path;
  account.outputDir = context.recording.dir;
  account.format = FormatText("%s, %d-bit", clip.container.c_str(), clip.bitDepth);
  account.sampleRate = clip.sampleRate;
  account.channels = clip.ChannelCount();
  account.samples = clip.SampleCount();
  account.multiFile = context.settings.MultiFile != 0;
  return account;
}

// The outline of the recording's left channel, for pictures.
Envelope OutlineOf(const ProcessingContext& context) {
  ChannelWindow left = RecordingChannel(context, 0);
  return EnvelopeOf(left, kEnvelopeColumns);
}

}  // namespace

std::int32_t FilesWritten(const RecordingAccount& account) {
  std::int32_t files = 0;
  for (const PieceAccount& piece : account.pieces) files += static_cast<std::int32_t>(piece.saved.size());
  return files;
}

ProcessedRecording ProcessRecording(ProcessingContext& context, const std::filesystem::path& path) {
  context.recording = LocateRecording(path, context.outputDir);
  context.ampParser.SetTolerances(TolerancesOf(context.settings));
  if (context.sourceClip.ChannelCount() == 0) return {};
  ProcessedRecording processed;
  RecordingAccount account = AccountOf(context, path);
  try {
    if (context.keepTraces) account.envelope = OutlineOf(context);
    if (context.settings.MultiFile == 0) {
      ProcessWholeRecording(context, processed);
    } else {
      ProcessPieces(context, processed);
    }
  } catch (const StoppedReading&) {
    processed.continueQueue = false;
    account.interrupted = true;
  }
  account.pieces = std::move(processed.account.pieces);
  account.moreTuningAt = processed.account.moreTuningAt;
  processed.account = std::move(account);
  return processed;
}

}  // namespace varnetta
