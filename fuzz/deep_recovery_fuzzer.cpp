// SPDX-License-Identifier: GPL-3.0-or-later
// Deep recovery on fuzzed samples, one channel or two: the tone search, the
// slot decoder in both polarities, the combination of readings and the
// rescoring against the noise, and the saving of what it reads (into a
// folder of its own, emptied after each input). The first byte picks the
// channels and the settings; the rest are the samples.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/FuzzedSignal.h"
#include "fuzz/ScratchFolder.h"
#include "rescue/DeepRecovery.h"
#include "support/InMemory.h"
#include "support/StagedWorkLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnetta;
  static const fuzzing::ScratchFolder scratch;
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  AppSettings settings;
  settings.IgnoreCRC = (choice >> 1) & 1;
  settings.UseLongBinFormat = (choice >> 2) & 1;
  ChannelSet source =
      testing::HeldChannels(fuzzing::FuzzedChannels(std::span(data + 1, size - 1), (choice & 1) != 0 ? 2 : 1));
  const RecordingLocation recording = LocateRecording(scratch.path() / "fuzzed.wav");
  testing::StagedWorkLog report;
  const DeepRecoveryInputs inputs{settings, source, recording, report, true};
  const RecoveryStretch whole{RecordingPosition(0), RecordingPosition(source.SampleCount()), 0.0};
  RecoverStretch(inputs, whole, {});
  scratch.Empty();
  return 0;
}
