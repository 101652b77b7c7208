// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "audio/AudioClip.h"
#include "audio/AudioErrors.h"
#include "audio/ByteSource.h"

namespace varnetta {

// Reads through libsndfile (on Linux) what the built-in WAV and AIFF reader does not:
// other containers (FLAC, Ogg, W64, RF64, CAF ...) and WAV sample formats
// such as mu-law, A-law or ADPCM; MPEG audio (MP3) through libmpg123
// (ReadMpeg). Integer samples become the same doubles as the built-in reader
// makes of them; float and compressed samples are taken as the library gives
// them, with full scale at 1.0.
//
// A compressed file is decoded through once here, testing the stop request
// per block, so that what cannot be read is refused now; the clip's readers
// decode it again, a block at a time, as they need the samples. An
// uncompressed one has as many frames as its size holds. A file the library
// does not know is refused as Unreadable, one in an encoding it does not
// decode as SampleFormat; one in a container that only the library reads,
// which it knows but cannot open, or one it cannot read to its end, as
// Damaged (the clip's container then names the container); all with an
// empty message and the library's reason. One of more than kMaxSignalLength
// samples per channel is refused as TooManySamples, with a message of its own.
DecodeResult ReadContainer(std::shared_ptr<const ByteSource> file, AudioClip& clip, const StopRequest* stop);

// The extensions (lower case, with their dot) of the formats read besides
// WAV and AIFF; none where the library is not built in (Windows).
std::span<const std::string_view> ContainerExtensions();

// What this build reads, in the words of the help texts.
struct FormatTexts {
  std::string_view usage;       // the formats, for --help, in parentheses after "recordings of cassette tapes"
  std::string_view readable;    // a sentence naming the formats read
  std::string_view conversion;  // a sentence telling how to convert a recording to one of them
};
const FormatTexts& ReadableFormats();

}  // namespace varnetta
