// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/PcmFrames.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/RecentBlocks.h"
#include "audio/SampleSource.h"

namespace varnetta {

namespace {

// Converts stored samples as ConvertSample does; 16-bit ones by their table.
template <ByteOrder Order, SampleEncoding Encoding>
class SampleConverter {
 public:
  double operator()(const std::uint8_t* bytes) const { return ConvertSample<Order, Encoding>(bytes); }
};

template <ByteOrder Order>
class SampleConverter<Order, SampleEncoding::Signed16> {
 public:
  double operator()(const std::uint8_t* bytes) const { return values_[AssembleBits<Order, 2>(bytes)]; }

 private:
  const std::array<double, 65536>& values_ = Signed16Values();
};

// The stored bytes of a run of frames.
struct FrameBlock {
  std::vector<std::uint8_t> bytes;
  std::int64_t first = 0;
  std::int64_t frames = 0;
  std::int64_t whole = 0;  // frames read whole: all of them, unless the file could no longer be read
  std::string failure;     // why not, in the system's words; empty when the file ended

  bool Holds(std::int64_t from, std::int64_t end) const { return from >= first && end <= first + frames; }
};

// Bytes of frames read at once.
constexpr std::int64_t kBlockBytes = std::int64_t{1} << 20;
// A read of at most this many bytes away from where the reader left off, in
// no block it holds, reads only its own frames: a search that probes a long
// stretch here and there then reads what it probes, not all of the stretch.
constexpr std::int64_t kGlimpseBytes = 4096;

template <ByteOrder Order, SampleEncoding Encoding>
class PcmReader final : public SampleReader {
 public:
  PcmReader(std::shared_ptr<const ByteSource> file, const FrameLayout& layout)
      : file_(std::move(file)),
        layout_(layout),
        blockFrames_(std::max<std::int64_t>(1, kBlockBytes / layout.frameStride)),
        glimpseFrames_(kGlimpseBytes / layout.frameStride) {}

  void Read(std::int32_t channel, std::int64_t first, std::span<double> out) override {
    const std::int64_t end = first + static_cast<std::int64_t>(out.size());
    if (Glimpsed(first, end)) {
      Take(glimpse_, channel, first - glimpse_.first, out);
    } else {
      const auto load = [this](std::int64_t i, FrameBlock& b) { Load(i * blockFrames_, blockFrames_, b); };
      ReadThroughBlocks(blocks_, blockFrames_, first, out, load,
                        [&](const FrameBlock& block, std::int64_t offset, std::span<double> part) {
                          Take(block, channel, offset, part);
                        });
    }
    readEnd_ = end;
  }

 private:
  static constexpr int kBytes = BytesPerSample(Encoding);

  // Whether frames [first, end) are in the glimpse, read into it when they
  // make a short read that jumps.
  bool Glimpsed(std::int64_t first, std::int64_t end) {
    if (end == first) return false;
    if (glimpse_.Holds(first, end)) return true;
    if (end - first > glimpseFrames_ || first == readEnd_ || blocks_.Holds(first / blockFrames_)) return false;
    Load(first, end - first, glimpse_);
    return true;
  }

  // Channel `channel` of the block from its frame `offset` on.
  void Take(const FrameBlock& block, std::int32_t channel, std::int64_t offset, std::span<double> out) const {
    if (offset + static_cast<std::int64_t>(out.size()) > block.whole) {
      ThrowUnreadable(block.first + block.whole, block.failure);
    }
    const std::uint8_t* sample = block.bytes.data() + offset * layout_.frameStride + std::int64_t{channel} * kBytes;
    for (double& value : out) {
      value = convert_(sample);
      sample += layout_.frameStride;
    }
  }

  // Loads up to `frames` frames from frame `first` on into block.
  void Load(std::int64_t first, std::int64_t frames, FrameBlock& block) const {
    block.first = first;
    block.frames = std::min(frames, layout_.frameCount - first);
    // The last frame's bytes end with its last sample.
    const std::int64_t sampleBytes = layout_.channelCount * kBytes;
    block.bytes.resize(static_cast<std::size_t>((block.frames - 1) * layout_.frameStride + sampleBytes));
    ReadExtent read = file_->ReadUpTo(layout_.start + first * layout_.frameStride, block.bytes);
    const auto bytes = static_cast<std::int64_t>(read.bytes);
    block.whole = bytes < sampleBytes ? 0 : (bytes - sampleBytes) / layout_.frameStride + 1;
    block.failure = std::move(read.failure);
  }

  std::shared_ptr<const ByteSource> file_;
  FrameLayout layout_;
  std::int64_t blockFrames_;
  std::int64_t glimpseFrames_;
  SampleConverter<Order, Encoding> convert_;
  RecentBlocks<FrameBlock> blocks_;
  FrameBlock glimpse_;
  std::int64_t readEnd_ = -1;  // where the last read ended
};

template <ByteOrder Order, SampleEncoding Encoding>
class PcmSource final : public SampleSource {
 public:
  PcmSource(std::shared_ptr<const ByteSource> file, const FrameLayout& layout)
      : file_(std::move(file)), layout_(layout) {}

  std::unique_ptr<SampleReader> OpenReader() const override {
    return std::make_unique<PcmReader<Order, Encoding>>(file_, layout_);
  }

 private:
  std::shared_ptr<const ByteSource> file_;
  FrameLayout layout_;
};

template <ByteOrder Order>
std::shared_ptr<const SampleSource> MakeSource(std::shared_ptr<const ByteSource> file, const FrameLayout& layout,
                                               SampleEncoding encoding) {
  using enum SampleEncoding;
  switch (encoding) {
    case Unsigned8: return std::make_shared<PcmSource<Order, Unsigned8>>(std::move(file), layout);
    case Signed8: return std::make_shared<PcmSource<Order, Signed8>>(std::move(file), layout);
    case Signed16: return std::make_shared<PcmSource<Order, Signed16>>(std::move(file), layout);
    case Signed24: return std::make_shared<PcmSource<Order, Signed24>>(std::move(file), layout);
    case Signed32: return std::make_shared<PcmSource<Order, Signed32>>(std::move(file), layout);
    case Float32: return std::make_shared<PcmSource<Order, Float32>>(std::move(file), layout);
  }
  return nullptr;
}

// Whether every sample of the claimed frames lies in the file.
bool FramesInside(const FileBytes& file, const FrameLayout& layout, int bytesPerSample) {
  if (layout.frameCount <= 0) return true;
  const std::int64_t lastFrame = layout.start + (layout.frameCount - 1) * layout.frameStride;
  return HoldsBytes(file, lastFrame, std::int64_t{layout.channelCount} * bytesPerSample) &&
         HoldsBytes(file, layout.start, 0);
}

}  // namespace

DecodeResult AttachFrames(const FileBytes& file, const FrameLayout& layout, SampleEncoding encoding, ByteOrder order,
                          AudioClip& clip) {
  if (!FramesInside(file, layout, BytesPerSample(encoding))) return Refusal(kSamplesPastEndMessage);
  if (layout.frameCount > kMaxSignalLength) return Refusal(kTooManySamplesMessage, RefusalCause::TooManySamples);
  const std::int32_t frames = static_cast<std::int32_t>(std::max<std::int64_t>(layout.frameCount, 0));
  clip.SetSamples(order == ByteOrder::BigEndian ? MakeSource<ByteOrder::BigEndian>(file.Source(), layout, encoding)
                                                : MakeSource<ByteOrder::LittleEndian>(file.Source(), layout, encoding),
                  layout.channelCount, frames);
  return DecodedWhole();
}

}  // namespace varnetta
