// SPDX-License-Identifier: GPL-3.0-or-later
// Micro-benchmarks of the hot stages over one long noisy stereo recording:
// reading its samples (from WAV by the built-in reader, and from the other
// containers through libsndfile), a convolution, the impulse measurement of
// both parsers, and a whole sweep with the default settings. Built with the project so that
// they keep compiling; run by hand (build/bench/micro_benchmarks).
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "QuietReporter.h"
#include "app/ProcessingContext.h"
#include "app/Reporter.h"
#include "audio/AudioClip.h"
#include "audio/WavWriter.h"
#include "dsp/Convolution.h"
#include "dsp/Kernel.h"
#include "sweep/Sweep.h"
#include "sweep/Tolerances.h"
#include "tape/ChannelAlignment.h"
#include "tape/TapeSignalWriter.h"
#include "tape/WaveParserAmp.h"
#include "tape/WaveParserFront.h"

namespace varnetta {
namespace {

// A stop that is never requested.

constexpr std::uint32_t kRate = 44100;
constexpr std::int32_t kTunePeriod = 12;


class QuietProgress final : public ProgressSink {
 public:
  void SetStage(std::string_view) override {}
  void ResetProgress(std::int32_t) override {}
  void SetProgressPosition(std::int32_t) override {}
};

// About a minute of stereo tape: 20 s of noise, then a tape file of 8 KB,
// with noise of a fixed seed over all of it; and the same as a 16-bit WAV.
struct Recording {
  std::filesystem::path dir;
  std::filesystem::path wav;
  std::vector<Signal> channels;

  Recording() {
    dir = std::filesystem::temp_directory_path() / ("varnetta-micro-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    wav = dir / "tape.wav";
    TapeRecord record;
    record.address = 0x1000;
    record.name = {'B', 'E', 'N', 'C', 'H'};
    std::mt19937 random(5);
    for (int i = 0; i < 8192; ++i) record.data.push_back(static_cast<std::uint8_t>(random() & 0xFF));
    TapeSignalOptions options;
    options.period = kTunePeriod;
    options.leadingSilence = 20 * kRate;
    options.trailingSilence = kRate;
    const std::vector<TapeRecord> records{record};
    Signal signal = WriteTapeSignal(records, options)->samples;
    std::vector<Signal> noisy{signal, signal};
    for (Signal& channel : noisy) {
      for (double& sample : channel) sample += (static_cast<double>(random()) / 4294967295.0 - 0.5) * 0.04;
    }
    std::string error;
    WriteWavFile(wav, noisy, kRate, WavSampleFormat::Pcm16, error);
    AudioClip clip;
    clip.Load(wav.string());
    channels = ReadChannels(clip);
  }
  ~Recording() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

Recording& TheRecording() {
  static Recording recording;
  return recording;
}

void SetSamples(benchmark::State& state, std::size_t perIteration) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(perIteration));
}

// The recording's samples as 16-bit integers, interleaved, as libsndfile writes them.
std::vector<short> InterleavedPcm16(const std::vector<Signal>& channels) {
  std::vector<short> samples;
  samples.reserve(2 * channels[0].size());
  for (std::size_t i = 0; i < channels[0].size(); ++i) {
    for (const Signal& channel : channels) samples.push_back(static_cast<short>(std::lround(channel[i] * 32767)));
  }
  return samples;
}

// The recording in another container, written once by libsndfile; the WAV itself for 0.
std::filesystem::path RecordingAs(int format, const char* extension) {
  Recording& recording = TheRecording();
  if (format == 0) return recording.wav;
  const std::filesystem::path path = recording.dir / (std::string("tape-") + std::to_string(format) + extension);
  if (std::filesystem::exists(path)) return path;
  SF_INFO info{};
  info.samplerate = static_cast<int>(kRate);
  info.channels = 2;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error(std::string("cannot write ") + extension + ": " + sf_strerror(nullptr));
  const std::vector<short> samples = InterleavedPcm16(recording.channels);
  // In pieces: the Vorbis encoder behind libsndfile 1.2 crashes on one long write.
  constexpr std::size_t kPieceFrames = 4096;
  for (std::size_t frame = 0; frame < samples.size() / 2; frame += kPieceFrames) {
    const std::size_t frames = std::min(kPieceFrames, samples.size() / 2 - frame);
    sf_writef_short(file, samples.data() + 2 * frame, static_cast<sf_count_t>(frames));
  }
  sf_close(file);
  return path;
}

// Both channels read through once, a block at a time, as the passes read them.
void ReadThrough(const AudioClip& clip) {
  constexpr std::int32_t kBoth[] = {0, 1};
  std::vector<std::unique_ptr<ChannelProducer>> channels = clip.OpenChannels(kBoth);
  Signal block(std::size_t{1} << 16);
  for (std::int64_t first = 0; first < clip.SampleCount(); first += static_cast<std::int64_t>(block.size())) {
    for (const auto& channel : channels) channel->Produce(first, block);
    benchmark::DoNotOptimize(block.data());
  }
}

// Loading the recording and reading its samples once, per sample of each
// channel: from the WAV by the built-in reader, and through libsndfile from
// uncompressed containers (which should take at most twice as long) and
// from compressed ones (which the loading reads through once more).
void BM_Load(benchmark::State& state, int format, const char* extension) {
  const std::string path = RecordingAs(format, extension).string();
  AudioClip clip;
  for (auto _ : state) {
    if (!clip.Load(path)) state.SkipWithError("the recording does not load");
    ReadThrough(clip);
  }
  SetSamples(state, 2 * static_cast<std::size_t>(clip.SampleCount()));
}
BENCHMARK_CAPTURE(BM_Load, wav_builtin, 0, ".wav")
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, w64, SF_FORMAT_W64 | SF_FORMAT_PCM_16, ".w64")
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, rf64, SF_FORMAT_RF64 | SF_FORMAT_PCM_16, ".rf64")
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, wav_mulaw, SF_FORMAT_WAV | SF_FORMAT_ULAW, ".wav")
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ".flac")
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, ogg_vorbis, SF_FORMAT_OGG | SF_FORMAT_VORBIS, ".ogg")
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, ".mp3")
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The derivative (full sine period) or the smoothing (half sine) of the left
// channel, made a window's block at a time.
void BM_Convolution(benchmark::State& state) {
  const SignalView source = TheRecording().channels[0];
  QuietProgress progress;
  Signal kernel;
  BuildKernel(kernel, kTunePeriod, state.range(0) == 0 ? KernelKind::SinePeriod : KernelKind::HalfSine, progress);
  ConvolvedChannel convolved(std::make_unique<SignalProducer>(source), kernel);
  Signal block(std::size_t{1} << 18);
  for (auto _ : state) {
    for (std::int64_t first = 0; first < convolved.Length(); first += static_cast<std::int64_t>(block.size())) {
      convolved.Produce(first, block);
      benchmark::DoNotOptimize(block.data());
    }
  }
  SetSamples(state, source.size());
}
BENCHMARK(BM_Convolution)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The left channel as a parser of this kind reads it in a sweep: raw for
// levels, its derivative for edges.
template <class Parser>
Signal ChannelFor() {
  Signal signal = TheRecording().channels[0];
  if (std::is_same_v<Parser, CWaveParserFront>) {
    QuietProgress progress;
    Signal kernel;
    BuildKernel(kernel, kTunePeriod, KernelKind::SinePeriod, progress);
    Signal derivative(signal.size());
    ConvolvedChannel(std::make_unique<SignalProducer>(signal), kernel).Produce(0, derivative);
    signal.swap(derivative);
  }
  return signal;
}

// Every impulse of the channel, one call each.
template <class Parser>
void BM_NextImpulse(benchmark::State& state) {
  Parser parser(TolerancesOf(AppSettings{}));
  const Signal signal = ChannelFor<Parser>();
  ChannelWindow window(signal);
  parser.SearchFrom(0, MeanLevel(window));
  for (auto _ : state) {
    std::int32_t cursor = 0;
    std::int64_t impulses = 0;
    while (parser.NextImpulse(window, cursor) >= 0) ++impulses;
    benchmark::DoNotOptimize(impulses);
  }
  SetSamples(state, signal.size());
}
BENCHMARK(BM_NextImpulse<CWaveParserAmp>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextImpulse<CWaveParserFront>)->Unit(benchmark::kMillisecond);

// The search for the tuning sequence, which crosses the 20 s of noise in
// front of the tape file: what every pass of a sweep begins with.
template <class Parser>
void BM_FindSequence(benchmark::State& state) {
  Parser parser(TolerancesOf(AppSettings{}));
  const Signal signal = ChannelFor<Parser>();
  ChannelWindow window(signal);
  DecodingState start;
  start.level = MeanLevel(window);
  for (auto _ : state) {
    parser.SetState(start);
    std::int32_t runStart = 0;
    std::int32_t length = 0;
    benchmark::DoNotOptimize(parser.FindSequence(window, kTuneRunLength, true, runStart, length));
  }
  SetSamples(state, static_cast<std::size_t>(parser.State().position));
}
BENCHMARK(BM_FindSequence<CWaveParserAmp>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindSequence<CWaveParserFront>)->Unit(benchmark::kMillisecond);

// A whole sweep with the default settings on the stereo recording held in
// memory: the levels, the alignment of the channels, and the passes.
void BM_RunSweep(benchmark::State& state) {
  Recording& recording = TheRecording();
  QuietReporter reporter;
  ProcessingContext context(reporter);
  const std::filesystem::path out = recording.dir / "sweep";
  const AppSettings settings;
  context.BeginRecording(settings, LocateRecording(out / "tape.wav"));
  WorkClip work;
  const Signal& left = recording.channels[0];
  const Signal& right = recording.channels[1];
  const auto samples = static_cast<std::int32_t>(left.size());
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    state.ResumeTiming();
    work.Assign({OpenerOf(left), OpenerOf(right)}, samples);
    ChannelWindow leftWindow = work.Open(0);
    ChannelWindow rightWindow = work.Open(1);
    const std::int32_t shift = AlignChannels(context.AmpParser(), leftWindow, rightWindow,
                                             ChannelLevels{work.Level(0), work.Level(1)}, context, context);
    work.Append([&left, &right, shift] {
      return std::make_unique<MixedChannel>(std::make_unique<SignalProducer>(left),
                                            std::make_unique<SignalProducer>(right), shift);
    });
    const RecordingPiece whole{1, true, RecordingPosition(0), RecordingPosition(samples)};
    const SweepInputs inputs{settings, work, context.Recording(), context.AmpParser(), context, context.Stop()};
    benchmark::DoNotOptimize(RunSweep(inputs, whole));
  }
  SetSamples(state, left.size());
}
BENCHMARK(BM_RunSweep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnetta

BENCHMARK_MAIN();
