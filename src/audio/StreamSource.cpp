// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/StreamSource.h"

#include <algorithm>
#include <span>
#include <utility>

#include "audio/RecentBlocks.h"
#include "common/Signal.h"

namespace varnetta {

namespace {

// The frames of a block, decoded.
struct FrameBlock {
  DecodedBlock samples;
  std::int64_t frames = 0;
  std::int64_t whole = 0;     // frames decoded: all of them, unless the stream could no longer be read
  std::int64_t failedAt = 0;  // when fewer, the first frame that could not be read
  std::string failure;        // and why, as FrameStream::Failure() says
};

class StreamReader final : public SampleReader {
 public:
  StreamReader(StreamOpener open, const DecodedFormat& format, std::int64_t frameCount)
      : open_(std::move(open)), format_(format), frameCount_(frameCount) {}

  void Read(std::int32_t channel, std::int64_t first, std::span<double> out) override {
    const auto load = [this](std::int64_t i, FrameBlock& b) { Load(i, b); };
    ReadThroughBlocks(blocks_, BlockFrames(), first, out, load,
                      [&](const FrameBlock& block, std::int64_t offset, std::span<double> part) {
                        if (offset + static_cast<std::int64_t>(part.size()) > block.whole) {
                          ThrowUnreadable(block.failedAt, block.failure);
                        }
                        format_.Convert(block.samples, static_cast<std::size_t>(offset),
                                        static_cast<std::size_t>(channel), part);
                      });
  }

 private:
  std::int64_t BlockFrames() const { return static_cast<std::int64_t>(format_.BlockFrames()); }

  void Reopen() {
    stream_.reset();
    stream_ = open_();
    position_ = 0;
  }

  // Up to `frames` frames read on into block; the number read.
  std::int64_t DecodeOn(std::int64_t frames, DecodedBlock& block) {
    const std::int64_t read = stream_ ? stream_->ReadOn(static_cast<std::size_t>(frames), block) : -1;
    // After a short read the stream's position is known no more.
    position_ = read == frames ? position_ + read : -1;
    return std::max<std::int64_t>(read, 0);
  }

  // Makes the stream give frame `first` next: by a seek, or where the stream
  // allows none, by reading on to it (from the start when it lies behind).
  // The frame it got to, which is `first` unless the stream ended before.
  std::int64_t MoveTo(std::int64_t first) {
    if (position_ == first) return first;
    if (stream_ && stream_->Seek(first)) {
      position_ = first;
      return first;
    }
    if (position_ < 0 || position_ > first) Reopen();
    while (position_ < first) {
      const std::int64_t at = position_;
      const std::int64_t wanted = std::min(first - position_, BlockFrames());
      const std::int64_t read = DecodeOn(wanted, skipped_);
      if (read < wanted) return at + read;
    }
    return first;
  }

  void Load(std::int64_t index, FrameBlock& block) {
    const std::int64_t first = index * BlockFrames();
    block.frames = std::min(BlockFrames(), frameCount_ - first);
    const std::int64_t reached = MoveTo(first);
    block.whole = reached == first ? DecodeOn(block.frames, block.samples) : 0;
    block.failedAt = reached + block.whole;
    block.failure = block.whole < block.frames ? stream_->Failure() : std::string();
  }

  StreamOpener open_;
  DecodedFormat format_;
  std::int64_t frameCount_;
  std::unique_ptr<FrameStream> stream_;
  std::int64_t position_ = -1;  // the next frame the stream gives; -1 when unknown
  DecodedBlock skipped_;        // frames read on to reach a position
  RecentBlocks<FrameBlock> blocks_;
};

class StreamSource final : public SampleSource {
 public:
  StreamSource(StreamOpener open, const DecodedFormat& format, std::int64_t frameCount)
      : open_(std::move(open)), format_(format), frameCount_(frameCount) {}

  std::unique_ptr<SampleReader> OpenReader() const override {
    return std::make_unique<StreamReader>(open_, format_, frameCount_);
  }

 private:
  StreamOpener open_;
  DecodedFormat format_;
  std::int64_t frameCount_;
};

}  // namespace

DecodeResult CountFrames(FrameStream& stream, const DecodedFormat& format, const StopRequest* stop,
                         std::int64_t& frames) {
  DecodedBlock block;
  frames = 0;
  while (true) {
    if (stop != nullptr && stop->IsRequested()) return StoppedByRequest();
    const std::int64_t read = stream.ReadOn(format.BlockFrames(), block);
    if (read < 0) {
      DecodeResult refusal = Refusal({}, RefusalCause::Damaged);
      refusal.libraryReason = stream.Failure();
      return refusal;
    }
    if (read == 0) return DecodedWhole();
    frames += read;
    if (frames > kMaxSignalLength) return Refusal(kTooManySamplesMessage, RefusalCause::TooManySamples);
  }
}

std::shared_ptr<const SampleSource> MakeStreamSource(StreamOpener open, const DecodedFormat& format,
                                                     std::int64_t frameCount) {
  return std::make_shared<StreamSource>(std::move(open), format, frameCount);
}

}  // namespace varnetta
