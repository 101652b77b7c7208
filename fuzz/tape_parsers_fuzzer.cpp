// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep's two parsers on fuzzed samples, as a pass reads a channel: the
// tuning period measured by the level parser, then one tape file recognised
// to its checksum by the level or the edge parser, with what it measured
// traced as a picture would show it. The first byte picks the parser and the
// tolerances; the rest are the samples.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fuzz/FuzzedSignal.h"
#include "results/AnalysisAttempt.h"
#include "tape/ImpulseTrace.h"
#include "tape/TapeFile.h"
#include "tape/WaveParserAmp.h"
#include "tape/WaveParserFront.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnetta;
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  const Signal samples = fuzzing::FuzzedChannels(std::span(data + 1, size - 1), 1)[0];
  // Within the settings' ranges: DeltaImpulse 0.01 to 1, TuneScatter 1 to 8.
  const ImpulseTolerances tolerances(0.01 + 0.066 * ((choice >> 1) & 15), 1 + ((choice >> 5) & 7));

  ChannelWindow channel{SignalView(samples)};
  const double level = MeanLevel(channel);
  CWaveParserAmp measuring(tolerances);
  measuring.MeasureTunePeriod(channel, level);

  std::unique_ptr<CWaveParserProto> parser;
  if ((choice & 1) != 0) {
    parser = std::make_unique<CWaveParserFront>(tolerances);
  } else {
    parser = std::make_unique<CWaveParserAmp>(tolerances);
  }
  ImpulseTrace measured;
  parser->SetTrace(&measured);
  TapeFile record;
  parser->Recognize(record, channel, (choice & 1) != 0 ? 0.0 : level, "fuzzed.wav", "fuzzed");
  const TraceStretch stretch =
      TraceStretchAround(parser->State().position, static_cast<std::int32_t>(channel.size()));
  std::vector<double> around(static_cast<std::size_t>(stretch.end - stretch.first));
  channel.Copy(stretch.first, around);
  TraceOf(measured, kRecordingFrame, stretch.first, around);
  return 0;
}
