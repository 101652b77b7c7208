// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "audio/AudioClip.h"
#include "audio/AudioErrors.h"
#include "audio/FileBuffer.h"

namespace varnetta {

// Reads through libsndfile what the built-in WAV and AIFF reader does not:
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

}  // namespace varnetta
