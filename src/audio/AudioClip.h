// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/SampleSource.h"
#include "common/ChannelProducer.h"
#include "common/Signal.h"
#include "common/StopRequest.h"

namespace varnetta {

// A recording loaded from an audio file: what its header says, and its
// samples, which stay in the file and are read back channel by channel as
// they are needed. Integer samples are scaled so that the most positive code
// is 1.0; float and compressed samples are taken as they are.
class AudioClip {
 public:
  std::uint32_t sampleRate = 44100;
  // Bits per stored sample; 0 for compressed encodings.
  std::int32_t bitDepth = 16;
  std::string container;  // "WAV", "AIFF" or the library's name of the container, such as "FLAC"

  // Opens the file and reads its header: WAV and AIFF with the built-in
  // reader, MPEG audio through libmpg123 and other formats through
  // libsndfile (which read them through once, to know that they can be
  // read). On false the clip holds no recording, and a message that names
  // the file went to standard error (or, when refusal is given, into
  // *refusal), unless a stop was requested. A WAV or AIFF whose header claims
  // more samples than the file holds, or none while samples follow, loads
  // the samples up to the end of the file, and Warning() says so; the
  // warning goes to standard error too, unless refusal is given: the caller
  // that reports refusals reports it.
  bool Load(const std::string& path, const StopRequest* stop = nullptr, std::string* refusal = nullptr);

  // The same for a whole file held in memory, which the clip copies; a
  // refusal's message and a warning name no file.
  bool DecodeFile(std::span<const std::uint8_t> buffer, const StopRequest* stop = nullptr);

  // Of a recording loaded only up to the end of its file: one line, which
  // names the file, with the reader's message about the size and how many
  // samples per channel were read (SizeWarningText). Empty when the
  // recording was loaded whole.
  const std::string& Warning() const { return warning_; }

  std::int32_t ChannelCount() const { return channelCount_; }
  // Samples per channel.
  std::int32_t SampleCount() const { return frameCount_; }

  // Channel `channel` (below ChannelCount()) for one reader of it. Once
  // `stop` (when given) is requested, reading it throws StoppedReading.
  std::unique_ptr<ChannelProducer> OpenChannel(std::int32_t channel, const StopRequest* stop = nullptr) const;
  // Several channels for one reader of all of them, which reads a stretch of
  // the file once for all of them, as a mix does.
  std::vector<std::unique_ptr<ChannelProducer>> OpenChannels(std::span<const std::int32_t> channels,
                                                             const StopRequest* stop = nullptr) const;

  // How a reader of the file hands the clip its samples.
  void SetSamples(std::shared_ptr<const SampleSource> samples, std::int32_t channelCount, std::int32_t frameCount);
  // Gives up the recording.
  void Clear();

 private:
  std::shared_ptr<const SampleSource> samples_;
  std::int32_t channelCount_ = 0;
  std::int32_t frameCount_ = 0;
  std::string warning_;
};

// Every channel of the clip read into memory: for short recordings, such as
// those of tests and tools.
std::vector<Signal> ReadChannels(const AudioClip& clip);

}  // namespace varnetta
