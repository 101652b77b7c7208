// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/WavWriter.h"
#include "cli/OptionTable.h"

namespace varnetta {

// What `varnetta-cli encode` was asked to write.
struct EncodeRequest {
  std::vector<std::string> bins;  // as given
  std::string output;
  std::uint32_t rate = 44100;
  WavSampleFormat format = WavSampleFormat::Pcm16;
  std::optional<double> period;  // in samples; none: from the rate
  double amplitude = 0.5;
  bool stereo = false;
  std::int64_t offset = 0;
  std::optional<std::string> name;
  bool inverted = false;
  double gapSeconds = 1.0;
  std::optional<std::int32_t> tuneImpulses;
  double jitter = 0.0;
  std::uint32_t jitterSeed = 1;
};

// The options of encode, in the order its help lists them.
std::span<const CommandOption<EncodeRequest>> EncodeOptions();

// The help of `varnetta-cli encode`.
std::string EncodeHelp();

// Whether the arguments after "encode" ask for its help (-h, --help), read as
// ParseEncodeArguments reads them: an option's value or an argument after
// "--" is never an option, and neither is a refused one.
bool AsksForEncodeHelp(int argc, char** argv);

// The request of the arguments after "encode" (argv[0]); none after a usage
// error, which went to standard error.
std::optional<EncodeRequest> ParseEncodeArguments(int argc, char** argv);

}  // namespace varnetta
