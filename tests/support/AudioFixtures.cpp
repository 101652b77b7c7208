// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "support/TempDir.h"

namespace varnetta::test {

// Appends the characters' bytes only, with no terminator or length.
ByteWriter& ByteWriter::Text(std::string_view text) {
  for (const char c : text) bytes_.push_back(static_cast<std::uint8_t>(c));
  return *this;
}

ByteWriter& ByteWriter::Raw(std::initializer_list<std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes);
  return *this;
}

ByteWriter& ByteWriter::Raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// Writes the low width bytes of value and drops any higher bits. For example, U24(0x01020304)
// big-endian uses shifts 16, 8, 0 and writes 02 03 04; little-endian writes 04 03 02.
ByteWriter& ByteWriter::Number(std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    const int shift = order_ == ByteOrder::BigEndian ? 8 * (width - 1 - i) : 8 * i;
    bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  return *this;
}

namespace {

// The outer size field counts everything after itself, the form type included. For example, WAVE
// with one 16-byte chunk gives 4 + (4 + 4 + 16) = 28.
Bytes Container(std::string_view magic, std::string_view form_type, ByteOrder order,
                const std::vector<ChunkSpec>& chunks) {
  ByteWriter body(order);
  body.Text(form_type);
  for (const ChunkSpec& chunk : chunks) {
    // A non-negative size_claim replaces the real size, so a file can state a size its body does
    // not have.
    const auto size = chunk.size_claim >= 0 ? chunk.size_claim : static_cast<std::int64_t>(chunk.body.size());
    body.Text(chunk.id).U32(static_cast<std::uint32_t>(size)).Raw(chunk.body);
    // Padding follows the body's real size, not the claim. The pad byte is counted in the outer
    // size but not in the chunk's own size field.
    if (chunk.pad_odd && chunk.body.size() % 2 == 1) body.Raw({0});
  }
  ByteWriter file(order);
  file.Text(magic).U32(static_cast<std::uint32_t>(body.bytes().size())).Raw(body.bytes());
  return file.bytes();
}

}  // namespace

Bytes WaveFile(const std::vector<ChunkSpec>& chunks) {
  return Container("RIFF", "WAVE", ByteOrder::LittleEndian, chunks);
}

Bytes FormFile(std::string_view form_type, const std::vector<ChunkSpec>& chunks) {
  return Container("FORM", form_type, ByteOrder::BigEndian, chunks);
}

Bytes WaveFormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  // Example: 2 channels of 16 bits give block_align 4, and at 44100 Hz a byte rate of 176400.
  const std::uint32_t block_align = channels * (bits / 8u);
  return ByteWriter(ByteOrder::LittleEndian)
      .U16(tag).U16(channels).U32(rate).U32(rate * block_align).U16(block_align).U16(bits)
      .bytes();
}

// The rate field is copied as given, so a test can pass any 10 bytes.
Bytes CommonBody(std::uint16_t channels, std::uint32_t frames, std::uint16_t bits, const Bytes& rate_field) {
  return ByteWriter(ByteOrder::BigEndian).U16(channels).U32(frames).U16(bits).Raw(rate_field).bytes();
}

Bytes Rate44100() { return {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}; }

// data_offset filler bytes of 0xEE lie between the two header fields and the samples. Only a
// reader that skips data_offset bytes reaches the samples.
Bytes SoundBody(const Bytes& samples, std::uint32_t data_offset) {
  ByteWriter body(ByteOrder::BigEndian);
  body.U32(data_offset).U32(0);
  for (std::uint32_t i = 0; i < data_offset; ++i) body.Raw({0xEE});
  return body.Raw(samples).bytes();
}

// Standard error is captured only around DecodeFile, so errors holds that call's messages alone.
// Channels are read whether or not the decode succeeded.
DecodeOutcome DecodeCapturing(std::span<const std::uint8_t> file) {
  DecodeOutcome outcome;
  ::testing::internal::CaptureStderr();
  outcome.ok = outcome.clip.DecodeFile(file);
  outcome.errors = ::testing::internal::GetCapturedStderr();
  outcome.channels = ReadChannels(outcome.clip);
  return outcome;
}

// Same as DecodeCapturing, but the clip loads from a path.
DecodeOutcome LoadCapturing(const std::string& path) {
  DecodeOutcome outcome;
  ::testing::internal::CaptureStderr();
  outcome.ok = outcome.clip.Load(path);
  outcome.errors = ::testing::internal::GetCapturedStderr();
  outcome.channels = ReadChannels(outcome.clip);
  return outcome;
}

// Text after the last '\n' is not a line: "a\nb" yields only "a\n". The line count must equal the
// prefix count exactly, otherwise the assertion ends the test.
void ExpectLinesStartWith(const std::string& text, const std::vector<std::string>& prefixes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end + 1 - start));
  }
  ASSERT_EQ(lines.size(), prefixes.size()) << text;
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(prefixes[i])) << lines[i];
}

// An empty path throws here, so a test never works in an unnamed directory.
TempDir::TempDir() : path_(varnetta::testing::MakeFreshTempDir("varnetta-audio-")) {
  if (path_.empty()) throw std::runtime_error("cannot create a temporary directory");
}

// The error_code overload keeps the destructor from throwing; a failed removal is ignored.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The stream state is checked after the write, so a short or failed write throws with the path in
// its message.
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace varnetta::test
