// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AudioFixtures.h"

namespace varnetta::test {
namespace {

// Every multi-byte field the fixtures write in this file is little-endian, as RIFF WAVE stores
// them.
constexpr ByteOrder kLittle = ByteOrder::LittleEndian;

// Builds a fmt chunk followed by a data chunk at 44100 Hz from raw sample bytes, so each case sets
// the exact bit pattern the decoder sees, and the tag alone decides between integer and float
// reading.
Bytes CanonicalWave(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, const Bytes& samples) {
  return WaveFile({{"fmt ", WaveFormatBody(tag, channels, 44100, bits)}, {"data", samples}});
}

// The 40-byte fmt body of an extensible file whose sub-format GUID starts with sub_tag.
Bytes ExtensibleFormatBody(std::uint16_t channels, std::uint16_t bits, std::uint16_t sub_tag) {
  // The 16-byte canonical body plus 24 bytes: an extension size of 22, a valid-bit count equal to
  // bits, a zero channel mask, then the two sub_tag bytes and 14 fixed bytes, making 16 + 2 + 2 +
  // 4 + 2 + 14 = 40.
  return ByteWriter(kLittle)
      .Raw(WaveFormatBody(65534, channels, 8000, bits))
      .U16(22).U16(bits).U32(0)
      .U16(sub_tag).Raw({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
      .bytes();
}

// One file holding a single mono sample and the exact double it must decode to; the comparison is
// exact, so the divisor must match the decoder's to the last bit.
struct ConversionCase {
  const char* name;
  Bytes file;
  double expected;
};

// Integer codes are divided by the positive full scale, 2^(bits-1) - 1, so the top code gives
// exactly 1.0 and the bottom code falls just below -1, e.g. 16-bit 0x8000 gives -32768 / 32767.
// 8-bit samples are unsigned around 0x80: 0x80 gives 0, 0xFF gives 127 / 127 = 1, and 0x00 gives
// -128 / 127.
TEST(WaveDecoder, ConvertsEachSampleFormat) {
  // Only a 32-bit sample with tag 3, or with an extensible float sub-format, reads as a float. Tag
  // 1, an extensible tag with a 16-byte fmt body, and 8-bit float-tagged data all read the same
  // bytes as integers, and NaN and both infinities become 0.
  const std::vector<ConversionCase> cases = {
      {"8-bit centre", CanonicalWave(1, 1, 8, {0x80}), 0.0},
      {"8-bit top", CanonicalWave(1, 1, 8, {0xFF}), 1.0},
      {"8-bit bottom", CanonicalWave(1, 1, 8, {0x00}), -128 / 127.0},
      {"16-bit bottom", CanonicalWave(1, 1, 16, {0x00, 0x80}), -32768 / 32767.0},
      {"16-bit top", CanonicalWave(1, 1, 16, {0xFF, 0x7F}), 1.0},
      {"16-bit one", CanonicalWave(1, 1, 16, {0x01, 0x00}), 1 / 32767.0},
      {"16-bit minus one", CanonicalWave(1, 1, 16, {0xFF, 0xFF}), -1 / 32767.0},
      {"24-bit bottom", CanonicalWave(1, 1, 24, {0x00, 0x00, 0x80}), -8388608 / 8388607.0},
      {"24-bit top", CanonicalWave(1, 1, 24, {0xFF, 0xFF, 0x7F}), 1.0},
      {"24-bit minus one", CanonicalWave(1, 1, 24, {0xFF, 0xFF, 0xFF}), -1 / 8388607.0},
      {"32-bit bottom", CanonicalWave(1, 1, 32, {0x00, 0x00, 0x00, 0x80}), -2147483648.0 / 2147483647.0},
      {"32-bit top", CanonicalWave(1, 1, 32, {0xFF, 0xFF, 0xFF, 0x7F}), 1.0},
      {"float passes through", CanonicalWave(3, 1, 32, {0x00, 0x00, 0xC0, 0x3F}), 1.5},
      {"float negative", CanonicalWave(3, 1, 32, {0x00, 0x00, 0x80, 0xBE}), -0.25},
      {"float NaN becomes zero", CanonicalWave(3, 1, 32, {0x00, 0x00, 0xC0, 0x7F}), 0.0},
      {"float infinity becomes zero", CanonicalWave(3, 1, 32, {0x00, 0x00, 0x80, 0x7F}), 0.0},
      {"float minus infinity becomes zero", CanonicalWave(3, 1, 32, {0x00, 0x00, 0x80, 0xFF}), 0.0},
      {"float bits with tag 1 are integers", CanonicalWave(1, 1, 32, {0x00, 0x00, 0xC0, 0x3F}), 0x3FC00000 / 2147483647.0},
      {"extensible with a short fmt is integer",
       CanonicalWave(65534, 1, 32, {0x00, 0x00, 0xC0, 0x3F}), 0x3FC00000 / 2147483647.0},
      {"extensible PCM sub-format",
       WaveFile({{"fmt ", ExtensibleFormatBody(1, 32, 1)}, {"data", {0xFF, 0xFF, 0xFF, 0x7F}}}), 1.0},
      {"extensible float sub-format",
       WaveFile({{"fmt ", ExtensibleFormatBody(1, 32, 3)}, {"data", {0x00, 0x00, 0xC0, 0x3F}}}), 1.5},
      {"8-bit with float tag is still integer", CanonicalWave(3, 1, 8, {0xFF}), 1.0},
  };
  // Each file must decode with no warning or error, to one channel holding one sample.
  for (const ConversionCase& row : cases) {
    SCOPED_TRACE(row.name);
    // The outcome's errors field holds the text the decoder reported, so a clean decode leaves it
    // empty.
    const DecodeOutcome outcome = DecodeCapturing(row.file);
    ASSERT_TRUE(outcome.ok) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    ASSERT_EQ(outcome.clip.ChannelCount(), 1);
    ASSERT_EQ(outcome.clip.SampleCount(), 1);
    EXPECT_EQ(outcome.channels[0][0], row.expected);
  }
}

// The frames written are (1, 0x8000), (2, 0x7FFF) and (3, 0). The first value of each frame goes
// to channel 0 and the second to channel 1, so channel 1 gets -32768 / 32767, 1.0 and 0.0.
TEST(WaveDecoder, SplitsInterleavedFramesIntoChannels) {
  const Bytes samples = ByteWriter(kLittle).U16(1).U16(0x8000).U16(2).U16(0x7FFF).U16(3).U16(0).bytes();
  const DecodeOutcome outcome = DecodeCapturing(CanonicalWave(1, 2, 16, samples));
  ASSERT_TRUE(outcome.ok) << outcome.errors;
  // The rate and bit depth come from the fmt body that CanonicalWave wrote.
  EXPECT_EQ(outcome.clip.sampleRate, 44100u);
  EXPECT_EQ(outcome.clip.bitDepth, 16);
  ASSERT_EQ(outcome.clip.ChannelCount(), 2);
  EXPECT_EQ(outcome.channels[0], (Signal{1 / 32767.0, 2 / 32767.0, 3 / 32767.0}));
  EXPECT_EQ(outcome.channels[1], (Signal{-32768 / 32767.0, 1.0, 0.0}));
}

// The third field of a ChunkSpec, where it is given as false, leaves out the pad byte after an
// odd-sized chunk. The fourth field overrides the size written in the chunk header.
struct LayoutCase {
  const char* name;
  std::vector<ChunkSpec> chunks;
  Signal expected;
};

// The decoder must find fmt and data by their ids, whatever their order and whatever chunks lie
// between them. After an odd-sized chunk it must find the next chunk whether or not the pad byte
// is there, and whether the odd chunk holds spaces or zero bytes. The 8-bit codes 0x81 to 0x83
// decode to 1 / 127 to 3 / 127.
TEST(WaveDecoder, FindsChunksWhereverTheyLie) {
  const Bytes format8 = WaveFormatBody(1, 1, 8000, 8);
  const Bytes three = {0x81, 0x82, 0x83};
  const Signal decoded = {1 / 127.0, 2 / 127.0, 3 / 127.0};
  const std::vector<LayoutCase> cases = {
      {"data before fmt", {{"data", three}, {"fmt ", format8}}, decoded},
      {"another chunk between", {{"fmt ", format8}, {"LIST", Bytes(10, 0x41)}, {"data", three}}, decoded},
      {"odd chunk with pad byte", {{"fmt ", format8}, {"junk", Bytes(5, 0x20)}, {"data", three}}, decoded},
      {"odd chunk without pad byte", {{"fmt ", format8}, {"junk", Bytes(5, 0x20), false}, {"data", three}}, decoded},
      {"odd chunk of binary without pad byte", {{"fmt ", format8}, {"junk", Bytes(5, 0x00), false}, {"data", three}}, decoded},
      {"odd data chunk with pad before fmt", {{"data", three}, {"fmt ", format8}}, decoded},
      {"odd data chunk without pad before fmt", {{"data", three, false}, {"fmt ", format8}}, decoded},
      {"two odd chunks, one padded", {{"ab  ", {1}}, {"cd  ", {2}, false}, {"fmt ", format8}, {"data", three}}, decoded},
      {"empty data chunk", {{"fmt ", format8}, {"data", {}}}, {}},
  };
  // An empty data chunk still decodes, as one channel with no samples.
  for (const LayoutCase& row : cases) {
    SCOPED_TRACE(row.name);
    const DecodeOutcome outcome = DecodeCapturing(WaveFile(row.chunks));
    ASSERT_TRUE(outcome.ok) << outcome.errors;
    ASSERT_EQ(outcome.clip.ChannelCount(), 1);
    EXPECT_EQ(outcome.channels[0], row.expected);
  }
}

// A stereo 16-bit frame is 4 bytes. A claimed size of 8 gives 2 frames, 6 gives 1 frame with the 2
// spare bytes dropped, and 3 gives 0 frames. All eight bytes are present in each file, so only the
// claim limits the count, and no warning is due.
TEST(WaveDecoder, FrameCountFollowsTheDataSize) {
  const Bytes format = WaveFormatBody(1, 2, 44100, 16);
  const Bytes eight_bytes(8, 0);
  struct Row {
    const char* name;
    std::int64_t size_claim;
    std::int32_t expected_samples;
  };
  const std::vector<Row> cases = {
      {"whole frames", 8, 2},
      {"trailing partial frame ignored", 6, 1},
      {"less than a frame", 3, 0},
  };
  for (const Row& row : cases) {
    SCOPED_TRACE(row.name);
    // The chunk is padded and always holds eight bytes; only the size written in its header
    // varies.
    const DecodeOutcome outcome = DecodeCapturing(WaveFile({{"fmt ", format}, {"data", eight_bytes, true, row.size_claim}}));
    ASSERT_TRUE(outcome.ok) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.clip.ChannelCount(), 2);
    EXPECT_EQ(outcome.clip.SampleCount(), row.expected_samples);
    EXPECT_EQ(outcome.channels[1].size(), outcome.channels[0].size());
  }
}

// A rate of 0 is taken as it stands rather than refused.
TEST(WaveDecoder, AcceptsRateZeroAndWrapsTheByteRateProduct) {
  const DecodeOutcome zero_rate = DecodeCapturing(WaveFile({{"fmt ", WaveFormatBody(1, 1, 0, 16)}, {"data", {1, 0}}}));
  EXPECT_TRUE(zero_rate.ok) << zero_rate.errors;
  EXPECT_EQ(zero_rate.clip.sampleRate, 0u);

  // 128 channels x 0xFFFFFFFF Hz x 32 bits, formed modulo 2^32 and shifted by 3.
  const std::uint32_t wrapped = (128u * 0xFFFFFFFFu * 32u) >> 3;
  // The fields are tag, channels, rate, byte rate, block align and bits. The byte rate is 128 x
  // 0xFFFFFFFF x 32, which wraps to 0xFFFFF000 in 32 bits and becomes 0x1FFFFE00 after the shift.
  // The decoder must compute its expected byte rate with the same unsigned wrap, or it would call
  // this header inconsistent. Block align is 128 x 32 / 8 = 512.
  const Bytes format = ByteWriter(kLittle).U16(1).U16(128).U32(0xFFFFFFFF).U32(wrapped).U16(512).U16(32).bytes();
  // 512 bytes of data are exactly one frame of 128 channels at 4 bytes each.
  const DecodeOutcome huge_rate = DecodeCapturing(WaveFile({{"fmt ", format}, {"data", Bytes(512, 0)}}));
  EXPECT_TRUE(huge_rate.ok) << huge_rate.errors;
  EXPECT_EQ(huge_rate.clip.ChannelCount(), 128);
  EXPECT_EQ(huge_rate.clip.SampleCount(), 1);
}

// The message is the exact line the decoder must print; the loop adds the newline.
struct RefusalCase {
  const char* name;
  Bytes file;
  std::string message;
};

// The rate is fixed at 8000 Hz while the byte rate and block align are set freely, so headers that
// disagree with themselves can be built. The consistent 16-bit mono values are 16000 and 2.
Bytes FormatWith(std::uint16_t tag, std::uint16_t channels, std::uint32_t byte_rate, std::uint16_t block_align,
                 std::uint16_t bits) {
  return ByteWriter(kLittle).U16(tag).U16(channels).U32(8000).U32(byte_rate).U16(block_align).U16(bits).bytes();
}

// A chunk size that reaches past the end, or one that is negative as a signed 32-bit value, counts
// as a missing chunk, as do a missing fmt or data chunk and a form other than WAVE. A container id
// other than RIFF, or a file shorter than a header, gets the file-type error. In the negative-bits
// case 0xFFFF is reported as -1. A fmt chunk that claims 16 bytes but holds only 2 is refused over
// its channel count.
TEST(WaveDecoder, RefusesWhatItCannotRead) {
  const std::string not_wave = "ERROR: this doesn't seem to be a valid .WAV file";
  const std::string inconsistent = "ERROR: the header data in this WAV file seems to be inconsistent";
  const std::string bad_channels = "ERROR: this WAV file seems to be an invalid number of channels (or corrupted?)";
  const Bytes format = WaveFormatBody(1, 1, 8000, 16);
  const Bytes sample = {0, 0};
  const std::vector<RefusalCase> cases = {
      {"bare header of 12 bytes", ByteWriter(kLittle).Text("RIFF").U32(99).Text("WAVE").bytes(), not_wave},
      {"no data chunk", WaveFile({{"fmt ", format}}), not_wave},
      {"no fmt chunk", WaveFile({{"data", sample}}), not_wave},
      {"not a WAVE form", ByteWriter(kLittle).Text("RIFF").U32(0).Text("AVI ").Text("fmt ").U32(16).Raw(format)
                              .Text("data").U32(2).Raw(sample).bytes(), not_wave},
      {"negative chunk size before data", WaveFile({{"fmt ", format}, {"LIST", {}, true, 0xFFFFFFF0}, {"data", sample}}),
       not_wave},
      {"chunk size past the end", WaveFile({{"fmt ", format}, {"LIST", {}, true, 0x7FFFFFFF}, {"data", sample}}), not_wave},
      {"lower-case container", ByteWriter(kLittle).Text("riff").U32(0).Text("WAVE").Raw(Bytes(20, 0)).bytes(),
       "Audio File Type: Error"},
      {"three bytes", {'R', 'I', 'F'}, "Audio File Type: Error"},
      {"72 bits", WaveFile({{"fmt ", FormatWith(1, 1, 72000, 9, 72)}, {"data", sample}}),
       "ERROR: you are trying to read a 72-bit file using a 64-bit sample type"},
      {"negative bits", WaveFile({{"fmt ", FormatWith(1, 1, 0, 0, 0xFFFF)}, {"data", sample}}),
       "ERROR: you are trying to read a -1-bit file using a 64-bit sample type"},
      {"ADPCM", WaveFile({{"fmt ", WaveFormatBody(2, 1, 8000, 16)}, {"data", sample}}),
       "ERROR: this .WAV file is encoded in a format that this library does not support at present"},
      {"no channels", WaveFile({{"fmt ", WaveFormatBody(1, 0, 8000, 16)}, {"data", sample}}), bad_channels},
      {"129 channels", WaveFile({{"fmt ", WaveFormatBody(1, 129, 8000, 16)}, {"data", sample}}), bad_channels},
      {"byte rate one off", WaveFile({{"fmt ", FormatWith(1, 1, 16001, 2, 16)}, {"data", sample}}), inconsistent},
      {"block align one off", WaveFile({{"fmt ", FormatWith(1, 1, 16000, 3, 16)}, {"data", sample}}), inconsistent},
      {"fmt chunk cut short", ByteWriter(kLittle).Text("RIFF").U32(0).Text("WAVE").Text("data").U32(0)
                                  .Text("fmt ").U32(16).U16(1).bytes(), bad_channels},
  };
  // A refusal must set ok to false and report the one expected line, with no warning beside it.
  for (const RefusalCase& row : cases) {
    SCOPED_TRACE(row.name);
    const DecodeOutcome outcome = DecodeCapturing(row.file);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errors, row.message + "\n");
  }
}

// A capture cut short, or whose recorder streamed it or stopped before it
// wrote the data size, is read up to the end of the file, in whole frames,
// with one warning: the reader's message about the size, and the count.
TEST(WaveDecoder, ReadsToTheEndOfTheFileWhatTheDataSizeDoesNotTell) {
  // Warning for a data size larger than the bytes that follow it; "2 samples per channel" is the
  // count from the rows below.
  const std::string past_end =
      "warning: read file error as the metadata indicates more samples than there are in the file data; read 2 "
      "samples per channel, up to the end of the file\n";
  // A data size of 0 followed by samples gets its own warning, but the same count.
  const std::string unfinished =
      "warning: the data chunk's size is 0, as a recorder that stopped before it finished the file leaves it; read 2 "
      "samples per channel, up to the end of the file\n";
  struct Row {
    const char* name;
    std::int64_t size_claim;
    std::string warning;
  };
  // The file holds 10 sample bytes, so 2 whole frames. Claims of 11, of 16, of the largest signed
  // size, of a size with the top bit set and of 0xFFFFFFFF all exceed 10, and all read 2 frames.
  const std::vector<Row> cases = {
      {"cut one byte short", 11, past_end},
      {"one frame more", 16, past_end},
      {"largest positive size", 0x7FFFFFFF, past_end},
      {"size with the sign bit", 0xFFFFFFFC, past_end},
      {"largest size, as a streaming recorder leaves it", 0xFFFFFFFF, past_end},
      {"size 0 while samples follow", 0, unfinished},
  };
  // Five samples of a stereo 16-bit file: two whole frames and half of a third.
  const Bytes samples = ByteWriter(kLittle).U16(1).U16(2).U16(3).U16(4).U16(5).bytes();
  for (const Row& row : cases) {
    SCOPED_TRACE(row.name);
    // Without a pad byte the file ends right after the ten sample bytes, so the claim is the only
    // thing that differs between rows.
    const Bytes file = WaveFile({{"fmt ", WaveFormatBody(1, 2, 8000, 16)}, {"data", samples, false, row.size_claim}});
    const DecodeOutcome outcome = DecodeCapturing(file);
    ASSERT_TRUE(outcome.ok) << outcome.errors;
    EXPECT_EQ(outcome.errors, row.warning);
    // The clip keeps the same warning text, without the trailing newline.
    EXPECT_EQ(outcome.clip.Warning() + "\n", row.warning);
    // Frames (1, 2) and (3, 4) are split across the two channels, and the lone fifth value is
    // dropped.
    EXPECT_EQ(outcome.channels, (std::vector<Signal>{{1 / 32767.0, 3 / 32767.0}, {2 / 32767.0, 4 / 32767.0}}));
  }
}

}  // namespace
}  // namespace varnetta::test
