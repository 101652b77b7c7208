// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "audio/AudioClip.h"
#include "audio/AudioErrors.h"
#include "audio/ByteSource.h"
#include "common/StopRequest.h"

namespace varnetta {

// Whether the file starts as MPEG audio (MP3, MP2) does: with an ID3v2 tag
// or a frame header.
bool IsMpegAudio(const ByteSource& bytes);

// Reads MPEG audio through libmpg123, set to say nothing on standard error,
// as ReadContainer reads other formats through libsndfile (whose samples of
// MPEG audio these are, bit for bit): decoded through once, testing the stop
// request per block, and decoded again a block at a time as the clip's
// readers need the samples. A stream libmpg123 cannot open is refused as
// Damaged, one it cannot decode to its end too, both with its reason.
DecodeResult ReadMpeg(std::shared_ptr<const ByteSource> bytes, AudioClip& clip, const StopRequest* stop);

}  // namespace varnetta
