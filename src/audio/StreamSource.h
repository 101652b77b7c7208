// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/AudioErrors.h"
#include "audio/DecodedFrames.h"
#include "audio/SampleSource.h"
#include "common/StopRequest.h"

namespace varnetta {

// A decoder's frames, read on from where it is or from a frame it seeks to.
class FrameStream {
 public:
  virtual ~FrameStream() = default;
  // Up to `frames` frames (at most the format's BlockFrames()) read on into
  // block; the number read, 0 at the end, -1 when decoding failed.
  virtual std::int64_t ReadOn(std::size_t frames, DecodedBlock& block) = 0;
  // Makes frame `frame` the next one read; false where the stream allows no seek.
  virtual bool Seek(std::int64_t frame) = 0;
  // Why the stream could not be opened or gave fewer frames than asked: the
  // system's words for a read of the file that failed, or the decoder's
  // reason with the library's name first ("libsndfile: ..."); empty when the
  // file simply ended.
  virtual std::string Failure() const = 0;
};

// Opens a stream from its start.
using StreamOpener = std::function<std::unique_ptr<FrameStream>()>;

// Reads the stream through once, block by block, testing the stop request
// before each, and counts its frames into `frames`. A stream whose decoding
// fails is refused as Damaged, with its reason as the library's; one of more
// than kMaxSignalLength frames as TooManySamples.
DecodeResult CountFrames(FrameStream& stream, const DecodedFormat& format, const StopRequest* stop,
                         std::int64_t& frames);

// The samples of a stream of frameCount frames, decoded a block at a time
// as they are read; each reader opens the stream for itself.
std::shared_ptr<const SampleSource> MakeStreamSource(StreamOpener open, const DecodedFormat& format,
                                                     std::int64_t frameCount);

}  // namespace varnetta
