// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/AudioClip.h"
#include "audio/AudioErrors.h"
#include "audio/FileBytes.h"

namespace varnetta {

// Decodes a RIFF/WAVE file: integer PCM of 8, 16, 24 or 32 bits or 32-bit
// float, 1 to 128 channels. A file in another sample format is refused with
// the cause RefusalCause::SampleFormat.
DecodeResult DecodeWave(const FileBytes& file, AudioClip& clip);

}  // namespace varnetta
