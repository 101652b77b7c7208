// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AiffDecoder.h"

#include <array>
#include <cmath>
#include <limits>

#include "audio/PcmFrames.h"

namespace varnetta {

namespace {

constexpr ByteOrder kOrder = ByteOrder::BigEndian;
constexpr std::int64_t kRateFieldBytes = 10;
constexpr std::int64_t kSoundHeaderBytes = 16;
constexpr int kExponentBias = 16383;

// The refusal of sizes that do not agree, and the warning when they claim
// more samples than the file holds.
constexpr std::string_view kAiffMetadataMessage = "ERROR: the metadatafor this file doesn't seem right";

std::uint32_t ReadSampleRate(const FileBytes& file, std::int64_t position) {
  std::array<std::uint8_t, kRateFieldBytes> field{};
  if (!file.Read(position, field)) return 0;
  return ConvertAiffSampleRate(field);
}

SampleEncoding AiffSampleEncoding(std::int32_t bitDepth, bool isAifc) {
  switch (bitDepth) {
    case 8: return SampleEncoding::Signed8;
    case 16: return SampleEncoding::Signed16;
    case 24: return SampleEncoding::Signed24;
    default: return isAifc ? SampleEncoding::Float32 : SampleEncoding::Signed32;
  }
}

}  // namespace

std::uint32_t ConvertAiffSampleRate(std::span<const std::uint8_t, 10> field) {
  const bool negative = (field[0] & 0x80) != 0;
  const int exponent = (((field[0] & 0x7F) << 8) | field[1]) - kExponentBias;
  std::uint64_t mantissa = 0;
  for (std::size_t i = 2; i < field.size(); ++i) mantissa = (mantissa << 8) | field[i];

  const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 63);
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!std::isfinite(magnitude) || magnitude >= kLimit || magnitude < 1.0) return 0;
  const auto whole = static_cast<std::int64_t>(magnitude);
  // The rate keeps the low 32 bits of the signed integer, as a negative rate would wrap.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(negative ? -whole : whole));
}

DecodeResult DecodeAiff(const FileBytes& file, AudioClip& clip) {
  const std::int64_t commonChunk = FindChunk(file, "COMM", kOrder);
  const std::int64_t soundChunk = FindChunk(file, "SSND", kOrder);
  const bool isAifc = HasIdentifier(file, 8, "AIFC");
  if (commonChunk < 0 || soundChunk < 0 || !HasIdentifier(file, 0, "FORM") ||
      !(isAifc || HasIdentifier(file, 8, "AIFF"))) {
    return Refusal("ERROR: this doesn't seem to be a valid AIFF file");
  }

  const std::uint16_t channelCount = ReadU16(file, commonChunk + 8, kOrder);
  const std::uint32_t frameCount = ReadU32(file, commonChunk + 10, kOrder);
  clip.bitDepth = static_cast<std::int16_t>(ReadU16(file, commonChunk + 14, kOrder));
  clip.sampleRate = ReadSampleRate(file, commonChunk + 16);

  if (clip.bitDepth < 0 || clip.bitDepth > 64) return Refusal(SampleTypeWidthMessage(clip.bitDepth));
  if (clip.sampleRate == 0) return Refusal("ERROR: this AIFF file has an unsupported sample rate");
  if (channelCount != 1 && channelCount != 2) {
    return Refusal("ERROR: this AIFF file seems to be neither mono nor stereo (perhaps multi-track, or corrupted?)");
  }
  if (!IsSupportedBitDepth(clip.bitDepth)) return Refusal(kUnsupportedBitDepthMessage);
  if (frameCount > static_cast<std::uint32_t>(kMaxSignalLength)) {
    return Refusal("ERROR: this AIFF file holds more than 2147483647 sample frames per channel",
                   RefusalCause::TooManySamples);
  }

  // Sizes and products in 64 bits: what would overflow 32 bits cannot match and is refused.
  const std::int64_t frameBytes = std::int64_t{clip.bitDepth / 8} * channelCount;
  const std::int64_t sampleBytes = frameBytes * frameCount;
  const std::int64_t dataOffset = ReadU32(file, soundChunk + 8, kOrder);
  const std::int64_t start = soundChunk + kSoundHeaderBytes + dataOffset;
  const std::int64_t held = file.size() - start;
  // The chunk size counts the bytes before the first sample, but some writers leave them out.
  const std::int64_t soundSize = static_cast<std::int32_t>(ReadU32(file, soundChunk + 4, kOrder));
  const bool sizeMatches = soundSize - 8 == sampleBytes || soundSize - 8 - dataOffset == sampleBytes;
  // The samples run to the end of the file when the sizes agree on more than
  // it holds (a capture cut short), or when the frame count is 0 while bytes
  // follow (a recorder that stopped before it wrote the count).
  const bool cutShort = sizeMatches && sampleBytes > held;
  const bool unfinished = frameCount == 0 && held > 0;
  if (held < 0 || (!sizeMatches && !unfinished)) return Refusal(kAiffMetadataMessage);

  FrameLayout layout;
  layout.start = start;
  layout.frameCount = cutShort || unfinished ? held / frameBytes : frameCount;
  layout.frameStride = frameBytes;
  layout.channelCount = channelCount;
  DecodeResult result = AttachFrames(file, layout, AiffSampleEncoding(clip.bitDepth, isAifc), kOrder, clip);
  if (result.Read() && (cutShort || unfinished)) result.sizeWarning = kAiffMetadataMessage;
  return result;
}

}  // namespace varnetta
