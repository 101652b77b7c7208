// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/Signal.h"
#include "common/StopRequest.h"

namespace varnetta {

// A recording loaded from an audio file: one array of samples per channel,
// in the file's channel order. Integer samples are scaled so that the most
// positive code is 1.0; float and compressed samples are taken as they are.
class AudioClip {
 public:
  std::vector<Signal> channels{1};
  std::uint32_t sampleRate = 44100;
  // Bits per stored sample; 0 for compressed encodings.
  std::int32_t bitDepth = 16;
  std::string container;  // "WAV", "AIFF" or the library's name of the container, such as "FLAC"

  // Reads the file and decodes it: WAV and AIFF with the built-in reader,
  // other formats through libsndfile. On false the clip's content is to be
  // ignored, and a message that names the file went to standard error (or,
  // when refusal is given, into *refusal), unless a stop was requested (stop
  // tested once per block of work).
  bool Load(const std::string& path, const StopRequest* stop = nullptr, std::string* refusal = nullptr);

  // Decodes a whole file held in memory, as Load does; a refusal's message
  // names no file.
  bool DecodeFile(std::span<const std::uint8_t> buffer, const StopRequest* stop = nullptr);

  std::int32_t ChannelCount() const;
  // Length of the first channel, 0 without channels.
  std::int32_t SampleCount() const;
  // Gives up every channel.
  void Clear();
};

}  // namespace varnetta
