// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/FrameDecoder.h"

#include <algorithm>
#include <array>

#include "common/LargeBuffers.h"
#include "common/TwoThreads.h"

namespace varnetta {

namespace {

// How many samples of one channel lie wholly inside the buffer, at most the claimed frame count.
std::int64_t SamplesPresent(FileBytes buffer, const FrameLayout& layout, std::int64_t first, int bytesPerSample) {
  // Zero when no frames are claimed, the stride is not positive or the first sample lies outside.
  // Otherwise each further stride of the bytes after the first sample holds one more: in a
  // 100-byte buffer with the first 2-byte sample at 44 and a stride of 4, the spare 54 bytes give
  // 54 / 4 + 1 = 14 samples, the last ending at 98.
  if (layout.frameCount <= 0 || layout.frameStride <= 0 || !HoldsBytes(buffer, first, bytesPerSample)) return 0;
  const std::int64_t spare = static_cast<std::int64_t>(buffer.size()) - first - bytesPerSample;
  return std::min(layout.frameCount, spare / layout.frameStride + 1);
}

// Converts stored samples as ConvertSample does. A 16-bit sample has only
// 65536 codes, so its values are divided out once into a table.
template <ByteOrder Order, SampleEncoding Encoding>
class SampleConverter {
 public:
  double operator()(const std::uint8_t* bytes) const { return ConvertSample<Order, Encoding>(bytes); }
};

template <ByteOrder Order>
class SampleConverter<Order, SampleEncoding::Signed16> {
 public:
  // The code assembled from the stored bytes indexes the table, so each sample costs one lookup.
  double operator()(const std::uint8_t* bytes) const { return Table()[AssembleBits<Order, 2>(bytes)]; }

 private:
  static const std::array<double, 65536>& Table() {
    // Built on first use, once per byte order; C++ initialises a local static once even when two
    // threads reach it together.
    static const std::array<double, 65536> table = [] {
      std::array<double, 65536> values{};
      for (std::uint32_t code = 0; code < values.size(); ++code) {
        const std::uint8_t low = static_cast<std::uint8_t>(code & 0xFF);
        const std::uint8_t high = static_cast<std::uint8_t>(code >> 8);
        // The stored bytes are rebuilt so that assembling them gives back code: big-endian code
        // 0x1234 is stored as 0x12, 0x34.
        const std::uint8_t bytes[2] = {Order == ByteOrder::BigEndian ? high : low,
                                       Order == ByteOrder::BigEndian ? low : high};
        values[code] = ConvertSample<Order, SampleEncoding::Signed16>(bytes);
      }
      return values;
    }();
    return table;
  }
};

// Frames converted between two tests of the stop request.
constexpr std::int64_t kFramesPerBlock = std::int64_t{1} << 20;

// A null request never stops the decode.
bool Stopped(const StopRequest* stop) { return stop != nullptr && stop->IsRequested(); }

template <ByteOrder Order, SampleEncoding Encoding>
DecodeResult DecodeFramesAs(FileBytes buffer, const FrameLayout& layout, std::vector<Signal>& channels,
                            const StopRequest* stop) {
  constexpr int kBytes = BytesPerSample(Encoding);
  const SampleConverter<Order, Encoding> convert;
  const auto channelCount = static_cast<std::size_t>(layout.channelCount);
  channels.clear();
  channels.resize(channelCount);
  // Frames all of whose samples lie in the buffer need no check per sample.
  std::int64_t wholeFrames = channelCount == 0 ? 0 : layout.frameCount;
  for (std::size_t c = 0; c < channelCount; ++c) {
    const std::int64_t first = layout.start + static_cast<std::int64_t>(c) * kBytes;
    const std::int64_t present = SamplesPresent(buffer, layout, first, kBytes);
    // The fast loop runs only as far as the shortest channel, so every sample it reads lies in the
    // buffer.
    wholeFrames = std::min(wholeFrames, present);
    ReserveSignal(channels[c], static_cast<std::size_t>(present));
  }
  // Each channel is filled on its own, two at a time: new pages cost more than the conversion.
  ForEachOnTwoThreads(channelCount, [&](std::size_t c) {
    Signal& channel = channels[c];
    // Starts at this channel's first sample and moves one frame stride per sample; each call
    // writes channels[c] only.
    const std::uint8_t* sampleBytes = buffer.data() + layout.start + c * kBytes;
    // The stop request is tested once per block of 2^20 frames; a stop leaves the channels partly
    // filled.
    for (std::int64_t block = 0; block < wholeFrames && !Stopped(stop); block += kFramesPerBlock) {
      const std::int64_t blockEnd = std::min(wholeFrames, block + kFramesPerBlock);
      for (std::int64_t frame = block; frame < blockEnd; ++frame, sampleBytes += layout.frameStride) {
        channel.push_back(convert(sampleBytes));
      }
    }
  });
  if (Stopped(stop)) return StoppedByRequest();
  // Frames past the shortest channel are checked sample by sample. With 16-bit stereo at stride 4
  // from 44 in a 99-byte buffer, channel 0 holds 14 samples and channel 1 holds 13, so frame 13
  // appends channel 0's sample at 96 and refuses at channel 1's at 98.
  for (std::int64_t frame = std::max<std::int64_t>(wholeFrames, 0); frame < layout.frameCount; ++frame) {
    const std::int64_t frameStart = layout.start + frame * layout.frameStride;
    for (std::size_t c = 0; c < channelCount; ++c) {
      const std::int64_t position = frameStart + static_cast<std::int64_t>(c) * kBytes;
      if (!HoldsBytes(buffer, position, kBytes)) return Refusal(kSamplesPastEndMessage);
      channels[c].push_back(convert(buffer.data() + position));
    }
  }
  return DecodedWhole();
}

template <ByteOrder Order>
DecodeResult DecodeFramesIn(FileBytes buffer, const FrameLayout& layout, SampleEncoding encoding,
                            std::vector<Signal>& channels, const StopRequest* stop) {
  using enum SampleEncoding;
  // Turns the runtime encoding into a template argument, so each loop runs one fixed conversion.
  switch (encoding) {
    case Unsigned8: return DecodeFramesAs<Order, Unsigned8>(buffer, layout, channels, stop);
    case Signed8: return DecodeFramesAs<Order, Signed8>(buffer, layout, channels, stop);
    case Signed16: return DecodeFramesAs<Order, Signed16>(buffer, layout, channels, stop);
    case Signed24: return DecodeFramesAs<Order, Signed24>(buffer, layout, channels, stop);
    case Signed32: return DecodeFramesAs<Order, Signed32>(buffer, layout, channels, stop);
    case Float32: return DecodeFramesAs<Order, Float32>(buffer, layout, channels, stop);
  }
  // Reached only for a value outside the listed encodings.
  return Refusal(kUnsupportedBitDepthMessage);
}

}  // namespace

DecodeResult DecodeFrames(FileBytes buffer, const FrameLayout& layout, SampleEncoding encoding, ByteOrder order,
                          std::vector<Signal>& channels, const StopRequest* stop) {
  // The byte order is likewise fixed here, once per call.
  return order == ByteOrder::BigEndian
             ? DecodeFramesIn<ByteOrder::BigEndian>(buffer, layout, encoding, channels, stop)
             : DecodeFramesIn<ByteOrder::LittleEndian>(buffer, layout, encoding, channels, stop);
}

}  // namespace varnetta
