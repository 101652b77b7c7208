// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecordingDriver.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "app/ProcessingContext.h"
#include "app/WorkChannels.h"
#include "common/PathText.h"
#include "common/TextFormat.h"
#include "common/TwoThreads.h"
#include "rescue/DeepRecovery.h"
#include "results/LogFiles.h"
#include "results/LogLines.h"
#include "sweep/Sweep.h"
#include "sweep/Tolerances.h"
#include "sweep/WorkClip.h"
#include "tape/ChannelAlignment.h"

namespace varnetta {

namespace {

// Columns of the recording's outline in a picture.
constexpr std::int32_t kEnvelopeColumns = 1200;

// Channel `channel` of the whole recording, read through a window of its own.
ChannelWindow RecordingChannel(const AudioClip& clip, std::int32_t channel, const StopRequest& stop) {
  if (channel >= clip.ChannelCount()) return ChannelWindow(SignalView{});
  return ChannelWindow(clip.OpenChannel(channel, &stop));
}

// The levels of the whole recording's channels, which every search reads;
// each is one long chain of additions, so the two are summed side by side.
ChannelLevels SearchLevels(const AudioClip& clip, const StopRequest& stop) {
  ChannelLevels levels;
  double* const targets[] = {&levels.left, &levels.right};
  ForEachOnTwoThreads(clip.ChannelCount() > 1 ? 2 : 1, [&](std::size_t c) {
    ChannelWindow channel = RecordingChannel(clip, static_cast<std::int32_t>(c), stop);
    *targets[c] = MeanLevel(channel);
  });
  return levels;
}

// The first two channels of the recording, as deep recovery reads them.
ChannelSet RecoverySource(const AudioClip& clip, const StopRequest& stop) {
  std::vector<std::int32_t> channels;
  for (std::int32_t c = 0; c < std::min(clip.ChannelCount(), 2); ++c) channels.push_back(c);
  return ChannelSet(clip.OpenChannels(channels, &stop));
}

// The recording as a whole: what it is.
RecordingAccount AccountOf(const AudioClip& clip, const AppSettings& settings, const RecordingLocation& recording) {
  RecordingAccount account;
  account.path = recording.path;
  account.outputDir = recording.dir;
  account.format = FormatText("%s, %d-bit", clip.container.c_str(), clip.bitDepth);
  account.sampleRate = clip.sampleRate;
  account.channels = clip.ChannelCount();
  account.samples = clip.SampleCount();
  account.multiFile = settings.MultiFile != 0;
  return account;
}

// A tape start the search found: where its tuning sequence begins, and how
// long that is.
struct TapeStart {
  std::int32_t start = 0;
  std::int32_t tuneLength = 0;
};

// The decoding of one loaded recording, its record filled as it goes. A stop
// ends it with StoppedReading once the stage it cut short is noted.
class RecordingDecoding {
 public:
  RecordingDecoding(ProcessingContext& context, const AudioClip& clip, RecordingAccount& account)
      : context_(context), clip_(clip), settings_(context.Settings()), stop_(context.Stop()), account_(account) {}

  void WholeRecording();
  // False when the recording holds no tuning sequence.
  bool Pieces();

 private:
  SweepResult Sweep(const RecordingPiece& piece);
  std::exception_ptr Recover(ChannelSet& source, const RecoveryStretch& stretch, const Tally& sweepSaved,
                             PieceAccount& piece);
  void ReadPiece(ChannelSet& recoverySource, const RecordingPiece& piece, std::int32_t tuneLength);
  void RecoverAroundPiece(ChannelSet& source, const RecordingPiece& piece, std::int32_t tuneLength,
                          const SweepResult& sweep);
  std::optional<RecordingPosition> FurtherTuning(const RecordingPiece& piece, RecordingPosition from);
  std::optional<TapeStart> NextTapeStart(const ChannelLevels& levels, std::int32_t from);
  bool DeepRecoveryOn() const { return settings_.DeepRecovery != 0; }

  ProcessingContext& context_;
  const AudioClip& clip_;
  const AppSettings& settings_;
  const StopRequest& stop_;
  RecordingAccount& account_;
  WorkClip work_;
};

// Sweeps the piece's channels and notes what each pass did; a stop goes on
// once that is noted.
SweepResult RecordingDecoding::Sweep(const RecordingPiece& piece) {
  const SweepInputs inputs{settings_,  work_, context_.Recording(), context_.AmpParser(),
                           context_,   stop_, context_.KeepsTraces()};
  SweepResult result = RunSweep(inputs, piece);
  PieceAccount& account = account_.pieces.emplace_back();
  account.number = piece.fileNumber;
  account.first = piece.first;
  account.end = piece.end;
  account.attempts = std::move(result.attempts);
  account.saved = std::move(result.saved);
  if (result.stopped) std::rethrow_exception(result.stopped);
  return result;
}

// Reads the stretch again with deep recovery and notes what it did in the
// piece's account; the stop that cut it short, if one did.
std::exception_ptr RecordingDecoding::Recover(ChannelSet& source, const RecoveryStretch& stretch,
                                              const Tally& sweepSaved, PieceAccount& piece) {
  if (stretch.end <= stretch.first) return nullptr;
  const DeepRecoveryInputs inputs{settings_, source, context_.Recording(), context_, context_.KeepsTraces()};
  DeepRecoveryResult result = RecoverStretch(inputs, stretch, sweepSaved);
  std::move(result.attempts.begin(), result.attempts.end(), std::back_inserter(piece.attempts));
  std::move(result.saved.begin(), result.saved.end(), std::back_inserter(piece.saved));
  return result.stopped;
}

// Where a further tuning sequence starts after `from` in the swept left
// channel of the piece, if one does: the side holds more than the file read.
// A parser of its own searches, as the context's runs on from one recording
// to the next.
std::optional<RecordingPosition> RecordingDecoding::FurtherTuning(const RecordingPiece& piece,
                                                                  RecordingPosition from) {
  CWaveParserAmp parser{TolerancesOf(settings_)};
  std::int32_t start = 0;
  std::int32_t length = 0;
  ChannelWindow left = work_.Open(0);
  ChannelWindow none(SignalView{});
  const ChannelFrame frame = piece.Frame();
  if (!FindTapeStart(parser, left, none, 1, ChannelLevels{work_.Level(0), 0.0}, frame.IndexOf(from), start, length)) {
    return std::nullopt;
  }
  return frame.At(start);
}

void RecordingDecoding::WholeRecording() {
  const RecordingPiece whole{1, true, kRecordingFrame.At(0), kRecordingFrame.At(clip_.SampleCount())};
  AssignWorkChannels(work_, clip_, whole, stop_, context_.AmpParser(), context_);
  const SweepResult result = Sweep(whole);
  if (result.goodFileEnd) {
    account_.moreTuningAt = FurtherTuning(whole, *result.goodFileEnd);
    return;
  }
  if (!DeepRecoveryOn()) return;
  ChannelSet source = RecoverySource(clip_, stop_);
  if (std::exception_ptr stopped =
          Recover(source, RecoveryStretch{whole.first, whole.end, 0.0}, result.tallies.saved, account_.pieces.back())) {
    std::rethrow_exception(stopped);
  }
}

std::optional<TapeStart> RecordingDecoding::NextTapeStart(const ChannelLevels& levels, std::int32_t from) {
  ChannelWindow left = RecordingChannel(clip_, 0, stop_);
  ChannelWindow right = RecordingChannel(clip_, 1, stop_);
  TapeStart found;
  if (!FindTapeStart(context_.AmpParser(), left, right, clip_.ChannelCount(), levels, from, found.start,
                     found.tuneLength)) {
    return std::nullopt;
  }
  return found;
}

// The stretches of a piece that no good file of its sweep accounts for:
// the whole piece, or the rest of it after the last good file; for the first
// piece also the signal before it, accounted as a piece 0 when deep recovery
// tried anything there. Blocks far quieter than the piece's tuning are gaps
// between tape files and are passed over.
void RecordingDecoding::RecoverAroundPiece(ChannelSet& source, const RecordingPiece& piece, std::int32_t tuneLength,
                                           const SweepResult& sweep) {
  const std::int32_t first = kRecordingFrame.IndexOf(piece.first);
  const double gate = GapGate(source, first, first + tuneLength);
  if (piece.fileNumber == 1) {
    PieceAccount before;
    before.number = 0;
    before.end = piece.first;
    const std::exception_ptr stopped =
        Recover(source, RecoveryStretch{kRecordingFrame.At(0), piece.first, gate}, {}, before);
    if (!before.attempts.empty()) account_.pieces.insert(account_.pieces.begin(), std::move(before));
    if (stopped) std::rethrow_exception(stopped);
  }
  if (std::exception_ptr stopped = Recover(source, RecoveryStretch{sweep.goodFileEnd.value_or(piece.first), piece.end, gate},
                                           sweep.tallies.saved, account_.pieces.back())) {
    std::rethrow_exception(stopped);
  }
}

void RecordingDecoding::ReadPiece(ChannelSet& recoverySource, const RecordingPiece& piece, std::int32_t tuneLength) {
  // The pieces before are done: a kill loses none of their lines. The last
  // goes in with the end of the tape.
  WriteLogBlock(context_.Recording().logs.list, context_);
  AssignWorkChannels(work_, clip_, piece, stop_, context_.AmpParser(), context_);
  const SweepResult result = Sweep(piece);
  if (DeepRecoveryOn()) RecoverAroundPiece(recoverySource, piece, tuneLength, result);
}

bool RecordingDecoding::Pieces() {
  const RecordingLocation& recording = context_.Recording();
  const ChannelLevels levels = SearchLevels(clip_, stop_);
  std::optional<TapeStart> next = NextTapeStart(levels, 0);
  if (!next && !DeepRecoveryOn()) {
    context_.SetStage("Настроечная последовательность не найдена.");
    AppendToLog(recording.logs.list, ListLogTuningNotFound(Utf8FromPath(recording.path)), context_);
    return false;
  }
  // One source for every stretch deep recovery reads, so that its buffers
  // are made once.
  ChannelSet recoverySource = RecoverySource(clip_, stop_);
  if (!next) {
    // The search wants a longer, cleaner tuning than the sweep and deep
    // recovery read: the recording is read whole, as one piece, so that this
    // mode reads at least what whole-recording mode does.
    ReadPiece(recoverySource, RecordingPiece{1, false, kRecordingFrame.At(0), kRecordingFrame.At(clip_.SampleCount())},
              0);
  }
  for (std::int32_t number = 1; next; ++number) {
    const TapeStart start = *next;
    next = NextTapeStart(levels, start.start + start.tuneLength);
    const std::int32_t end = next ? next->start : clip_.SampleCount();
    ReadPiece(recoverySource, RecordingPiece{number, false, kRecordingFrame.At(start.start), kRecordingFrame.At(end)},
              start.tuneLength);
  }
  context_.AppendWorkLog("Конец кассеты.\r\n");
  AppendToLog(recording.logs.list, ListLogEndOfTape(), context_);
  return true;
}

}  // namespace

ProcessedRecording ProcessRecording(ProcessingContext& context, const AudioClip& clip, const AppSettings& settings,
                                    const RecordingLocation& recording) {
  context.BeginRecording(settings, recording);
  ProcessedRecording processed;
  if (clip.ChannelCount() == 0) return processed;
  processed.account = AccountOf(clip, settings, recording);
  RecordingAccount& account = processed.account;
  RecordingDecoding decoding(context, clip, account);
  try {
    if (context.KeepsTraces()) {
      ChannelWindow left = RecordingChannel(clip, 0, context.Stop());
      account.envelope = EnvelopeOf(left, kEnvelopeColumns);
    }
    if (settings.MultiFile == 0) {
      decoding.WholeRecording();
    } else {
      processed.continueQueue = decoding.Pieces();
    }
  } catch (const ReadingFailed& failure) {
    const auto frame = static_cast<std::int32_t>(std::clamp<std::int64_t>(failure.Frame(), 0, clip.SampleCount()));
    account.readFailure = ReadFailure{kRecordingFrame.At(frame), failure.Reason()};
  } catch (const StoppedReading&) {
    processed.continueQueue = false;
    account.interrupted = true;
  }
  WriteLogBlock(context.Recording().logs.list, context);
  return processed;
}

}  // namespace varnetta
