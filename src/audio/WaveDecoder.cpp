// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/WaveDecoder.h"

#include "audio/PcmFrames.h"

namespace varnetta {

namespace {

constexpr ByteOrder kOrder = ByteOrder::LittleEndian;

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 65534;
constexpr std::uint16_t kMaxChannels = 128;

// An extensible fmt chunk carries 24 more bytes; its sub-format GUID starts
// with the format tag that the samples really have.
constexpr std::uint32_t kExtensibleFormatBytes = 40;
constexpr std::int64_t kSubFormatOffset = 32;

bool HoldsFloatSamples(const FileBytes& file, std::int64_t formatChunk, std::uint16_t formatTag) {
  if (formatTag == kTagFloat) return true;
  if (formatTag != kTagExtensible) return false;
  return ReadU32(file, formatChunk + 4, kOrder) >= kExtensibleFormatBytes &&
         ReadU16(file, formatChunk + kSubFormatOffset, kOrder) == kTagFloat;
}

SampleEncoding WaveSampleEncoding(std::int32_t bitDepth, bool floatSamples) {
  switch (bitDepth) {
    case 8: return SampleEncoding::Unsigned8;
    case 16: return SampleEncoding::Signed16;
    case 24: return SampleEncoding::Signed24;
    default: return floatSamples ? SampleEncoding::Float32 : SampleEncoding::Signed32;
  }
}

}  // namespace

DecodeResult DecodeWave(const FileBytes& file, AudioClip& clip) {
  const std::int64_t dataChunk = FindChunk(file, "data", kOrder);
  const std::int64_t formatChunk = FindChunk(file, "fmt ", kOrder);
  if (dataChunk < 0 || formatChunk < 0 || !HasIdentifier(file, 0, "RIFF") || !HasIdentifier(file, 8, "WAVE")) {
    return Refusal("ERROR: this doesn't seem to be a valid .WAV file");
  }

  const std::uint16_t formatTag = ReadU16(file, formatChunk + 8, kOrder);
  const std::uint16_t channelCount = ReadU16(file, formatChunk + 10, kOrder);
  clip.sampleRate = ReadU32(file, formatChunk + 12, kOrder);
  const std::uint32_t byteRate = ReadU32(file, formatChunk + 16, kOrder);
  const std::uint16_t blockAlign = ReadU16(file, formatChunk + 20, kOrder);
  clip.bitDepth = static_cast<std::int16_t>(ReadU16(file, formatChunk + 22, kOrder));

  if (clip.bitDepth < 0 || clip.bitDepth > 64) return Refusal(SampleTypeWidthMessage(clip.bitDepth));
  if (formatTag != kTagPcm && formatTag != kTagFloat && formatTag != kTagExtensible) {
    return Refusal("ERROR: this .WAV file is encoded in a format that this library does not support at present",
                   RefusalCause::SampleFormat);
  }
  if (channelCount == 0 || channelCount > kMaxChannels) {
    return Refusal("ERROR: this WAV file seems to be an invalid number of channels (or corrupted?)");
  }
  const auto bits = static_cast<std::uint32_t>(clip.bitDepth);
  const std::uint32_t expectedByteRate = (std::uint32_t{channelCount} * clip.sampleRate * bits) >> 3;  // modulo 2^32
  const std::uint32_t expectedBlockAlign = (bits / 8) * std::uint32_t{channelCount};
  if (byteRate != expectedByteRate || blockAlign != expectedBlockAlign) {
    return Refusal("ERROR: the header data in this WAV file seems to be inconsistent");
  }
  if (!IsSupportedBitDepth(clip.bitDepth)) return Refusal(kUnsupportedBitDepthMessage, RefusalCause::SampleFormat);

  // The samples run to the end of the file when the size claims more bytes
  // than the file holds (a capture cut short, or one whose streaming
  // recorder gave it the largest size), or none while bytes follow (a
  // recorder that stopped before it wrote the size). A trailing partial
  // frame is ignored.
  const std::int64_t start = dataChunk + 8;
  const std::int64_t claimed = ReadU32(file, dataChunk + 4, kOrder);
  const std::int64_t held = file.size() - start;
  const std::string_view sizeWarning =
      claimed > held ? kSamplesPastEndMessage : claimed == 0 && held > 0 ? kUnfinishedSizeMessage : "";
  FrameLayout layout;
  layout.start = start;
  layout.frameCount = (sizeWarning.empty() ? claimed : held) / blockAlign;
  layout.frameStride = blockAlign;
  layout.channelCount = channelCount;
  const SampleEncoding encoding =
      WaveSampleEncoding(clip.bitDepth, HoldsFloatSamples(file, formatChunk, formatTag));
  DecodeResult result = AttachFrames(file, layout, encoding, kOrder, clip);
  if (result.Read()) result.sizeWarning = sizeWarning;
  return result;
}

}  // namespace varnetta
