// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/EncodeCommand.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "audio/WavWriter.h"
#include "cli/EncodeRequest.h"
#include "cli/Usage.h"
#include "common/PathText.h"
#include "common/ReadOnlyFile.h"
#include "common/Signal.h"
#include "common/Utf8.h"
#include "results/BinLayout.h"
#include "tape/TapeSignalWriter.h"

namespace varnetta {

namespace {

// The default impulse period in samples is the sample rate divided by this
// (12 samples at 44100 Hz).
constexpr double kDefaultImpulsesPerSecond = 3675.0;
constexpr double kEdgeSilenceSeconds = 0.5;

// The bytes of a regular file, or none, with a line on standard error that
// names the file (as `named`) and says why.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, const std::string& named) {
  const ReadOnlyFile file(PathFromUtf8(path));
  if (!file.IsOpen()) {
    std::fprintf(stderr, "varnetta-cli: %s: %s\n", named.c_str(), file.OpenFailure().c_str());
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  const ReadExtent read = file.ReadAt(0, bytes);
  if (read.bytes < bytes.size()) {
    std::fprintf(stderr, "varnetta-cli: %s: %s\n", named.c_str(),
                 read.failure.empty() ? "the file was cut short while it was read" : read.failure.c_str());
    return std::nullopt;
  }
  return bytes;
}

std::optional<TapeRecord> ReadTapeRecord(const std::string& path, const std::optional<std::string>& name) {
  const std::string named = ReplaceControlCharacters(path);
  const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, named);
  if (!bytes) return std::nullopt;
  std::optional<BinContents> contents = DecodeBinFile(*bytes);
  if (!contents) {
    std::fprintf(stderr, "varnetta-cli: %s: not a .bin file: its size fits neither layout\n", named.c_str());
    return std::nullopt;
  }
  if (contents->data.empty()) {
    // The decoder refuses a header of length 0, so such a tape could never be read back.
    std::fprintf(stderr, "varnetta-cli: %s: no data bytes; a tape file needs at least one\n", named.c_str());
    return std::nullopt;
  }
  TapeRecord record;
  record.address = contents->address;
  record.data = std::move(contents->data);
  if (name) {
    record.name = TextToTapeName(*name);
  } else if (contents->name) {
    record.name = *contents->name;
  } else {
    record.name = TextToTapeName(Utf8FromPath(PathFromUtf8(path).stem()));
  }
  return record;
}

TapeSignalOptions SignalOptions(const EncodeRequest& request) {
  TapeSignalOptions options;
  options.period = request.period.value_or(request.rate / kDefaultImpulsesPerSecond);
  options.amplitude = request.amplitude;
  options.inverted = request.inverted;
  options.leadingSilence = std::llround(kEdgeSilenceSeconds * request.rate);
  options.trailingSilence = options.leadingSilence;
  options.gapSilence = std::llround(request.gapSeconds * request.rate);
  if (request.tuneImpulses) options.tuneImpulses = *request.tuneImpulses;
  options.jitter = request.jitter;
  options.jitterSeed = request.jitterSeed;
  return options;
}

// The recording's channels: the signal, or it twice with the right channel
// shifted by offset samples (silence fills what the shift opens).
std::vector<Signal> Channels(Signal signal, const EncodeRequest& request) {
  if (!request.stereo) return {std::move(signal)};
  const auto shift = static_cast<std::size_t>(std::llabs(request.offset));
  Signal early = signal;
  early.resize(signal.size() + shift, 0.0);
  Signal late(shift, 0.0);
  late.insert(late.end(), signal.begin(), signal.end());
  if (request.offset >= 0) return {std::move(early), std::move(late)};
  return {std::move(late), std::move(early)};
}

// Reads the .bin files and writes the recording; the exit status.
int WriteRecording(const EncodeRequest& request) {
  std::vector<TapeRecord> records;
  for (const std::string& bin : request.bins) {
    std::optional<TapeRecord> record = ReadTapeRecord(bin, request.name);
    if (!record) return 1;
    records.push_back(std::move(*record));
  }
  const TapeSignalOptions options = SignalOptions(request);
  const std::string problem = TapeSignalProblem(records, options);
  if (!problem.empty()) {
    std::fprintf(stderr, "varnetta-cli: cannot write this tape: %s\n", problem.c_str());
    return 1;
  }
  std::optional<TapeSignal> tape = WriteTapeSignal(records, options);
  if (!tape) return 1;
  // The shift lengthens both channels by the offset.
  if (static_cast<std::int64_t>(tape->samples.size()) + std::llabs(request.offset) > kMaxSignalLength) {
    std::fprintf(stderr, "varnetta-cli: cannot write this tape: the signal would be longer than %lld samples\n",
                 static_cast<long long>(kMaxSignalLength));
    return 1;
  }
  std::string error;
  if (!WriteWavFile(PathFromUtf8(request.output), Channels(std::move(tape->samples), request), request.rate, request.format,
                    error)) {
    std::fprintf(stderr, "varnetta-cli: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int RunEncodeCommand(int argc, char** argv) {
  if (AsksForEncodeHelp(argc, argv)) {
    std::fputs(EncodeHelp().c_str(), stdout);
    return 0;
  }
  const std::optional<EncodeRequest> request = ParseEncodeArguments(argc, argv);
  if (!request) return kExitUsage;
  try {
    return WriteRecording(*request);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "varnetta-cli: not enough memory to write %s\n", request->output.c_str());
    return 1;
  }
}

}  // namespace varnetta
