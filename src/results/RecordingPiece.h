// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "common/SamplePosition.h"

namespace varnetta {

// The piece of a recording that one sweep analyses as channels of its own:
// the whole recording, or in multi-file mode the stretch from one tape start
// to the next.
struct RecordingPiece {
  std::int32_t fileNumber = 1;  // from 1
  bool wholeRecording = true;
  RecordingPosition first;
  RecordingPosition end;  // the sample after the last one

  std::int32_t Length() const { return end - first; }
  // How the indices of the piece's channels lie in the recording.
  ChannelFrame Frame() const { return ChannelFrame(first); }
};

}  // namespace varnetta
