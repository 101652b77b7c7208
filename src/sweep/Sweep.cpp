// SPDX-License-Identifier: GPL-3.0-or-later
#include "sweep/Sweep.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/PathText.h"
#include "common/Utf8.h"
#include "dsp/Kernel.h"
#include "sweep/AheadPasses.h"
#include "results/LogFiles.h"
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

enum class ParserKind { Front, Amp };

struct Pass {
  unsigned needs;
  ParserKind parser;
  const char* label;
  int channel;
};

// Every pass whose requirements hold runs, in this order; the first pass that
// decodes a file decides its bytes and name, so edges take precedence.
constexpr Pass kPasses[] = {
    {kFrontAnalyse, ParserKind::Front, "Фронты:Левый", 3},
    {kFrontAnalyse | kFrontAliasing, ParserKind::Front, "Фронты:Левый Г", 4},
    {kFrontAnalyse | kStereo, ParserKind::Front, "Фронты:Правый", 5},
    {kFrontAnalyse | kFrontAliasing | kStereo, ParserKind::Front, "Фронты:Правый Г", 6},
    {kFrontAnalyse | kStereo, ParserKind::Front, "Фронты:Микс", 7},
    {kFrontAnalyse | kFrontAliasing | kStereo, ParserKind::Front, "Фронты:Микс Г", 8},
    {kAlways, ParserKind::Amp, "Уровни:Левый", 0},
    {kFrontAnalyse | kFrontLevels, ParserKind::Amp, "Уровни:Левый Ф", 3},
    {kFrontAnalyse | kFrontLevels | kFrontAliasing, ParserKind::Amp, "Уровни:Левый ФГ", 4},
    {kStereo, ParserKind::Amp, "Уровни:Правый", 1},
    {kStereo, ParserKind::Amp, "Уровни:Микс", 2},
    {kFrontAnalyse | kFrontLevels | kStereo, ParserKind::Amp, "Уровни:Правый Ф", 5},
    {kFrontAnalyse | kFrontLevels | kFrontAliasing | kStereo, ParserKind::Amp, "Уровни:Правый ФГ", 6},
    {kFrontAnalyse | kFrontLevels | kStereo, ParserKind::Amp, "Уровни:Микс Ф", 7},
    {kFrontAnalyse | kFrontLevels | kFrontAliasing | kStereo, ParserKind::Amp, "Уровни:Микс ФГ", 8},
};

// One convolution of the conditioning: channel source into channel target.
struct ConvolutionStep {
  int source;
  int target;
  bool stereoOnly;
};
// The derivatives of the raw channels, then (FrontAliasing) their smoothing.
constexpr ConvolutionStep kDerivativeSteps[] = {{0, 3, false}, {1, 5, true}, {2, 7, true}};
constexpr ConvolutionStep kAliasingSteps[] = {{3, 4, false}, {5, 6, true}, {7, 8, true}};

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

std::unique_ptr<CWaveParserProto> MakeParser(ParserKind kind, const ImpulseTolerances& tolerances) {
  if (kind == ParserKind::Front) return std::make_unique<CWaveParserFront>(tolerances);
  return std::make_unique<CWaveParserAmp>(tolerances);
}

// The samples a picture of the signal shows before and after where a pass stopped.
constexpr std::int32_t kTraceSamplesBefore = 1800;
constexpr std::int32_t kTraceSamplesAfter = 600;

// What the parser measured, and the channel around where it stopped.
AnalysisTrace TraceOf(const ImpulseTrace& measured, ChannelWindow& channel, std::int32_t stop) {
  AnalysisTrace trace;
  const auto size = static_cast<std::int32_t>(channel.size());
  trace.first = std::clamp(stop - kTraceSamplesBefore, 0, size);
  const std::int32_t end = std::clamp(stop + kTraceSamplesAfter, trace.first, size);
  std::vector<double> samples(static_cast<std::size_t>(end - trace.first));
  channel.Copy(trace.first, samples);
  for (const double sample : samples) trace.samples.push_back(static_cast<float>(sample));
  trace.impulses = measured.Impulses();
  trace.bits = measured.Bits();
  return trace;
}

// A pass's recognition on a parser of its own, its report kept for later.
AheadPasses::Task RecognitionTask(const Pass& pass, const WorkClip& channels, const ImpulseTolerances& tolerances,
                                  const std::string& path, bool keepTrace) {
  return [&pass, &channels, tolerances, &path, keepTrace] {
    const std::unique_ptr<CWaveParserProto> parser = MakeParser(pass.parser, tolerances);
    PassRecognition result;
    ImpulseTrace measured;
    parser->SetOwner(&result.report);
    if (keepTrace) parser->SetTrace(&measured);
    const double level = pass.parser == ParserKind::Amp ? channels.Level(pass.channel) : 0.0;
    ChannelWindow channel = channels.Open(pass.channel);
    result.stage = parser->Recognize(result.record, channel, level, path, pass.label);
    result.data = std::move(parser->data);
    result.finalState = parser->State();
    if (keepTrace) result.trace = TraceOf(measured, channel, result.finalState.position);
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
bool CommitPass(const SweepInputs& in, const Pass& pass, PassRecognition& recognition, SweepResult& result) {
  for (const std::string& message : recognition.report.messages) in.report.AppendWorkLog(message);
  if (pass.parser == ParserKind::Amp) in.ampParser.SetState(recognition.finalState);
  const PassEffect effect =
      ActOnRecognition(PassOutput{in.settings, in.recording.dir, in.report, result.tallies}, recognition.stage,
                       recognition.record, recognition.data ? &*recognition.data : nullptr);
  const std::int32_t stop = recognition.finalState.position;
  result.attempts.push_back({pass.label, false, recognition.stage, effect.checksumMatches, recognition.record, stop,
                             StopReason(recognition.stage, effect.checksumMatches), std::move(recognition.trace)});
  if (effect.written) {
    SavedFile& file = result.saved.emplace_back();
    file.path = *effect.written;
    file.record = recognition.record;
    file.computedChecksum = effect.computedChecksum;
    file.verdict = effect.verdict;
    file.variant = pass.label;
    file.end = stop;
  }
  return effect.checksumMatches;
}

void WriteSummary(const SweepInputs& in, const SweepPiece& piece, const SweepTallies& tallies) {
  const RecordingLogs& logs = in.recording.logs;
  AppendToLog(logs.list, ListLogEntry(Utf8FromPath(in.recording.path), piece, tallies.saved, tallies.failures), in.report);
  AppendToLog(logs.recording, RecordingLogEntry(piece, tallies.saved, tallies.failures), in.report);
}

// The sweep, its result noted as it goes.
void Sweep(const SweepInputs& in, const SweepPiece& piece, SweepResult& result) {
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
  std::vector<AheadPasses::Task> tasks;
  for (const Pass* pass : passes) {
    tasks.push_back(RecognitionTask(*pass, in.channels, tolerances, path, in.keepTraces));
  }
  AheadPasses ahead(std::move(tasks));
  for (std::size_t i = 0; i < passes.size(); ++i) {
    PassRecognition recognition = ahead.Take(i);
    if (CommitPass(in, *passes[i], recognition, result)) {
      result.goodFileEnd = std::max(result.goodFileEnd.value_or(0), result.attempts.back().stop);
    }
    if (in.stop.IsRequested()) {
      result.stopped = true;
      return;
    }
  }
  WriteSummary(in, piece, result.tallies);
}

}  // namespace

SweepResult RunSweep(const SweepInputs& in, const SweepPiece& piece) {
  SweepResult result;
  try {
    Sweep(in, piece, result);
  } catch (const StoppedReading&) {
    result.stopped = true;
  }
  return result;
}

}  // namespace varnetta
