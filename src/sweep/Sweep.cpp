// SPDX-License-Identifier: GPL-3.0-or-later
#include "sweep/Sweep.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/PathText.h"
#include "common/Utf8.h"
#include "dsp/Kernel.h"
#include "results/LogFiles.h"
#include "results/LogLines.h"
#include "results/RecordTexts.h"
#include "sweep/AheadPasses.h"
#include "sweep/PassVerdict.h"
#include "sweep/Tolerances.h"
#include "tape/WaveParserFront.h"

namespace varnetta {

namespace {

// What a pass needs: the settings that enable it, and a stereo recording.
enum Requirement : unsigned {
  kAlways = 0,
  kFrontAnalyse = 1u << 0,
  kFrontAliasing = 1u << 1,
  kFrontLevels = 1u << 2,
  kStereo = 1u << 3,
};

struct Pass {
  unsigned needs;
  SignalRead signal;
  int channel;  // of the work clip
};

constexpr SignalRead Edges(Channels channels, Conditioning conditioning) {
  return {Decoder::Edges, channels, conditioning};
}
constexpr SignalRead Levels(Channels channels, Conditioning conditioning) {
  return {Decoder::Levels, channels, conditioning};
}

using enum Channels;
using enum Conditioning;

// Every pass whose requirements hold runs, in this order; the first pass that
// decodes a file decides its bytes and name, so edges take precedence.
constexpr Pass kPasses[] = {
    {kFrontAnalyse, Edges(Left, Derivative), 3},
    {kFrontAnalyse | kFrontAliasing, Edges(Left, SmoothedDerivative), 4},
    {kFrontAnalyse | kStereo, Edges(Right, Derivative), 5},
    {kFrontAnalyse | kFrontAliasing | kStereo, Edges(Right, SmoothedDerivative), 6},
    {kFrontAnalyse | kStereo, Edges(Mix, Derivative), 7},
    {kFrontAnalyse | kFrontAliasing | kStereo, Edges(Mix, SmoothedDerivative), 8},
    {kAlways, Levels(Left, Raw), 0},
    {kFrontAnalyse | kFrontLevels, Levels(Left, Derivative), 3},
    {kFrontAnalyse | kFrontLevels | kFrontAliasing, Levels(Left, SmoothedDerivative), 4},
    {kStereo, Levels(Right, Raw), 1},
    {kStereo, Levels(Mix, Raw), 2},
    {kFrontAnalyse | kFrontLevels | kStereo, Levels(Right, Derivative), 5},
    {kFrontAnalyse | kFrontLevels | kFrontAliasing | kStereo, Levels(Right, SmoothedDerivative), 6},
    {kFrontAnalyse | kFrontLevels | kStereo, Levels(Mix, Derivative), 7},
    {kFrontAnalyse | kFrontLevels | kFrontAliasing | kStereo, Levels(Mix, SmoothedDerivative), 8},
};

bool ByLevels(const Pass& pass) { return pass.signal.decoder == Decoder::Levels; }

// The impulse length for which the short fixed kernels replace the sine ones;
// also the kernel length when there is no conditioning.
constexpr std::int32_t kShortTunePeriod = 4;

unsigned Enabled(const AppSettings& settings, bool stereo) {
  unsigned enabled = 0;
  if (settings.FrontAnalyse != 0) enabled |= kFrontAnalyse;
  if (settings.FrontAliasing != 0) enabled |= kFrontAliasing;
  if (settings.FrontLevels != 0) enabled |= kFrontLevels;
  if (stereo) enabled |= kStereo;
  return enabled;
}

std::vector<const Pass*> EnabledPasses(unsigned enabled) {
  std::vector<const Pass*> passes;
  for (const Pass& pass : kPasses) {
    if ((pass.needs & enabled) == pass.needs) passes.push_back(&pass);
  }
  return passes;
}

// The rounded tuning impulse length of the first channel that has a tuning
// sequence (left, then right and mix of a stereo recording), or -1.
std::int32_t MeasureTunePeriod(CWaveParserAmp& parser, const WorkClip& channels, bool stereo) {
  const int candidates = stereo ? 3 : 1;
  std::int32_t period = -1;
  for (int channel = 0; channel < candidates && period < 1; ++channel) {
    ChannelWindow window = channels.Open(channel);
    period = parser.MeasureTunePeriod(window, channels.Level(channel));
  }
  return period;
}

std::unique_ptr<CWaveParserProto> MakeParser(const Pass& pass, const ImpulseTolerances& tolerances) {
  if (ByLevels(pass)) return std::make_unique<CWaveParserAmp>(tolerances);
  return std::make_unique<CWaveParserFront>(tolerances);
}

// What the parser measured, and the channel around where it stopped.
AnalysisTrace TraceOf(const ImpulseTrace& measured, ChannelWindow& channel, std::int32_t stop,
                      const ChannelFrame& frame) {
  const TraceStretch stretch = TraceStretchAround(stop, static_cast<std::int32_t>(channel.size()));
  std::vector<double> samples(static_cast<std::size_t>(stretch.end - stretch.first));
  channel.Copy(stretch.first, samples);
  return TraceOf(measured, frame, stretch.first, samples);
}

// A pass's recognition on a parser of its own, its report kept for later.
AheadPasses::Task RecognitionTask(const Pass& pass, const WorkClip& channels, const ImpulseTolerances& tolerances,
                                  const std::string& path, const std::optional<ChannelFrame>& traceFrame) {
  return [&pass, &channels, tolerances, &path, traceFrame] {
    const std::unique_ptr<CWaveParserProto> parser = MakeParser(pass, tolerances);
    PassRecognition result;
    ImpulseTrace measured;
    parser->SetOwner(&result.report);
    if (traceFrame) parser->SetTrace(&measured);
    const double level = ByLevels(pass) ? channels.Level(pass.channel) : 0.0;
    ChannelWindow channel = channels.Open(pass.channel);
    result.stage = parser->Recognize(result.record, channel, level, path, VariantLabel(pass.signal));
    result.data = std::move(parser->data);
    result.finalState = parser->State();
    if (traceFrame) result.trace = TraceOf(measured, channel, result.finalState.position, *traceFrame);
    return result;
  };
}

// The kernels of the conditioned channels for the tuning period: the
// derivative's, and the smoothing's (reversed, as the convolution takes its
// taps from the newest sample back).
void SetKernels(WorkClip& channels, std::int32_t tunePeriod, bool smoothing, ProgressSink& progress) {
  const bool shortPeriod = tunePeriod == kShortTunePeriod;
  Signal derivative;
  BuildKernel(derivative, tunePeriod, shortPeriod ? KernelKind::CentralDifference : KernelKind::SinePeriod, progress);
  Signal smoothingKernel;
  if (smoothing) {
    BuildKernel(smoothingKernel, tunePeriod, shortPeriod ? KernelKind::StepPair : KernelKind::HalfSine, progress);
    std::reverse(smoothingKernel.begin(), smoothingKernel.end());
  }
  channels.SetKernels(derivative, smoothingKernel);
}

// One pass's effects, in pass order: its report, then what its result leads
// to, noted in the result. The amplitude parser goes on from where a level
// pass ended. Returns whether the pass read a file with a matching checksum.
bool CommitPass(const SweepInputs& in, const RecordingPiece& piece, const Pass& pass, PassRecognition& recognition,
                SweepResult& result) {
  for (const std::string& message : recognition.report.messages) in.report.AppendWorkLog(message);
  if (ByLevels(pass)) in.ampParser.SetState(recognition.finalState);
  const PassEffect effect =
      ActOnRecognition(PassOutput{in.settings, in.recording.dir, in.report, result.tallies}, recognition.stage,
                       recognition.record, recognition.data ? &*recognition.data : nullptr);
  const ChannelFrame frame = piece.Frame();
  const RecordingPosition stop = frame.At(recognition.finalState.position);
  AnalysisAttempt& attempt = result.attempts.emplace_back();
  attempt.signal = pass.signal;
  attempt.stage = recognition.stage;
  attempt.reason = StageStopReason(recognition.stage, effect.checksumMatches);
  attempt.checksumMatches = effect.checksumMatches;
  attempt.saveOverride = effect.saveOverride;
  attempt.fields = recognition.record;
  attempt.marks = MarksOf(recognition.record, frame);
  attempt.stop = stop;
  attempt.trace = std::move(recognition.trace);
  if (effect.save.written || !effect.save.failure.empty()) {
    SavedFile file;
    file.path = effect.save.written.value_or(std::filesystem::path());
    file.writeFailure = effect.save.failure;
    file.fields = recognition.record;
    file.computedChecksum = effect.computedChecksum;
    file.verdict = effect.verdict;
    file.signal = pass.signal;
    file.tuningStart = attempt.marks.tuningStart;
    file.end = stop;
    NoteFile(result.saved, std::move(file));
  }
  return effect.checksumMatches;
}

// A pass that a stop cut short: where it was is not known.
AnalysisAttempt StoppedPass(const Pass& pass) {
  AnalysisAttempt attempt;
  attempt.signal = pass.signal;
  attempt.reason = StopReason::Stopped;
  return attempt;
}

void WriteSummary(const SweepInputs& in, const RecordingPiece& piece, const SweepTallies& tallies) {
  const RecordingLogs& logs = in.recording.logs;
  AppendToLog(logs.list, ListLogEntry(Utf8FromPath(in.recording.path), piece, tallies.saved, tallies.failures), in.report);
  AppendToLog(logs.recording, RecordingLogEntry(piece, tallies.saved, tallies.failures), in.report);
}

// The sweep, its result noted as it goes.
void Sweep(const SweepInputs& in, const RecordingPiece& piece, SweepResult& result) {
  in.report.SetTapeFileNumber(piece.fileNumber);
  const bool stereo = in.channels.ChannelCount() > 1;
  const bool frontAnalyse = in.settings.FrontAnalyse != 0;

  std::int32_t tunePeriod = kShortTunePeriod;
  if (frontAnalyse) {
    tunePeriod = MeasureTunePeriod(in.ampParser, in.channels, stereo);
    if (tunePeriod < 1) {
      in.report.SetStage("Настроечная последовательность не найдена.");
      AppendToLog(in.recording.logs.list, ListLogTuningNotFound(Utf8FromPath(in.recording.path)), in.report);
      return;
    }
  }

  in.report.ShowAnalysisSizes(in.channels.SampleCount(), tunePeriod);
  if (frontAnalyse) SetKernels(in.channels, tunePeriod, in.settings.FrontAliasing != 0, in.report);
  const std::vector<const Pass*> passes = EnabledPasses(Enabled(in.settings, stereo));
  const ImpulseTolerances tolerances = TolerancesOf(in.settings);
  // A name never breaks a line of the report.
  const std::string path = ReplaceControlCharacters(Utf8FromPath(in.recording.path));
  std::optional<ChannelFrame> traceFrame;
  if (in.keepTraces) traceFrame = piece.Frame();
  std::vector<AheadPasses::Task> tasks;
  for (const Pass* pass : passes) tasks.push_back(RecognitionTask(*pass, in.channels, tolerances, path, traceFrame));
  AheadPasses ahead(std::move(tasks));
  for (std::size_t i = 0; i < passes.size(); ++i) {
    PassRecognition recognition;
    try {
      recognition = ahead.Take(i);
      // Once a stop is requested no pass is acted on, even one read whole.
      in.stop.ThrowIfRequested();
    } catch (const StoppedReading&) {
      result.attempts.push_back(StoppedPass(*passes[i]));
      throw;
    }
    if (CommitPass(in, piece, *passes[i], recognition, result)) {
      result.goodFileEnd = std::max(result.goodFileEnd.value_or(piece.first), *result.attempts.back().stop);
    }
  }
  in.stop.ThrowIfRequested();
  WriteSummary(in, piece, result.tallies);
}

}  // namespace

SweepResult RunSweep(const SweepInputs& in, const RecordingPiece& piece) {
  SweepResult result;
  try {
    Sweep(in, piece, result);
  } catch (const StoppedReading&) {
    result.stopped = std::current_exception();
  }
  return result;
}

}  // namespace varnetta
