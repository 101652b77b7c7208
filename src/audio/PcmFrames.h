// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "audio/AudioClip.h"
#include "audio/AudioErrors.h"
#include "audio/FileBytes.h"
#include "audio/SampleFormat.h"

namespace varnetta {

// Where a decoder's interleaved samples lie in the file.
struct FrameLayout {
  std::int64_t start = 0;         // position of the first sample
  std::int64_t frameCount = 0;   // frames the header claims; none when 0 or negative
  std::int64_t frameStride = 0;  // bytes from one frame to the next
  int channelCount = 0;
};

// Gives the clip channelCount channels of the frames the layout describes,
// left in the file and converted as they are read. Refuses with the
// samples-past-end message when a claimed sample lies outside the file, and
// when a channel would hold more samples than a signal can.
DecodeResult AttachFrames(const FileBytes& file, const FrameLayout& layout, SampleEncoding encoding, ByteOrder order,
                          AudioClip& clip);

}  // namespace varnetta
