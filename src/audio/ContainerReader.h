// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "audio/AudioClip.h"
#include "audio/AudioErrors.h"
#include "audio/FileBuffer.h"

namespace varnetta {

// Reads through libsndfile (on Linux) what the built-in WAV and AIFF reader does not:
// other containers (FLAC, Ogg, MP3, W64, RF64, CAF ...) and WAV sample
// formats such as mu-law, A-law or ADPCM. Integer samples become the same
// doubles as the built-in reader makes of them; float and compressed samples
// are taken as the library gives them, with full scale at 1.0.
//
// A file the library cannot open is refused as Unreadable, one it cannot read
// to its end as Damaged, both with an empty message and the library's reason;
// one of more than kMaxSignalLength samples per channel as TooManySamples,
// with a message of its own.
DecodeResult ReadContainer(const std::string& path, AudioClip& clip, const StopRequest* stop);
DecodeResult ReadContainer(FileBytes buffer, AudioClip& clip, const StopRequest* stop);

// The extensions (lower case, with their dot) of the formats read besides
// WAV and AIFF; none where the library is not built in (Windows).
std::span<const std::string_view> ContainerExtensions();

// What this build reads, in the words of the help texts.
struct FormatTexts {
  std::string_view usage;       // the formats, for --help, in parentheses after "recordings of cassette tapes"
  std::string_view readable;    // a sentence naming the formats read
  std::string_view conversion;  // a sentence telling how to convert a recording to one of them
  std::string_view tooLarge;    // what to do with a WAV or AIFF file too large for the built-in reader
};
const FormatTexts& ReadableFormats();

}  // namespace varnetta
