// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/BinLayout.h"

#include <algorithm>

#include "tape/TapeFormat.h"

namespace varnetta {

namespace {

// The address and length words in front of the name or the data.
constexpr std::size_t kShortHeader = 4;

// Writes little-endian: 0x1234 is written as 0x34, then 0x12.
void AppendWord(std::vector<std::uint8_t>& bytes, std::uint16_t word) {
  bytes.push_back(static_cast<std::uint8_t>(word & 0xFFu));
  bytes.push_back(static_cast<std::uint8_t>(word >> 8));
}

// Writes exactly `length` bytes. Data past it is dropped, and a shortfall is padded with zeros:
// length 10 with 7 bytes of data gives those 7 and 3 zeros.
void AppendData(std::vector<std::uint8_t>& bytes, std::span<const std::uint8_t> data, std::size_t length) {
  const std::span<const std::uint8_t> present = data.first(std::min(length, data.size()));
  bytes.insert(bytes.end(), present.begin(), present.end());
  bytes.resize(bytes.size() + (length - present.size()), 0);
}

// Little-endian, like AppendWord. The caller keeps offset + 1 inside bytes.
std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace

// The short layout is address, length, then data. The long layout puts the name after the two
// words and the checksum word after the data.
std::vector<std::uint8_t> EncodeBinFile(const TapeFields& record, std::span<const std::uint8_t> data, bool longLayout) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t{record.length} + 22);
  AppendWord(bytes, record.address);
  AppendWord(bytes, record.length);
  if (longLayout) bytes.insert(bytes.end(), record.name.begin(), record.name.end());
  AppendData(bytes, data, record.length);
  if (longLayout) AppendWord(bytes, record.checksum);
  return bytes;
}

// The layout is told by the size alone. The exact long size reads name and checksum, the exact
// short size reads neither, and any other size is rejected.
std::optional<BinContents> DecodeBinFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kShortHeader) return std::nullopt;
  const std::size_t length = WordAt(bytes, 2);
  BinContents contents;
  contents.address = WordAt(bytes, 0);
  std::size_t dataStart = kShortHeader;
  if (bytes.size() == kShortHeader + kNameBytes + length + kChecksumBytes) {
    TapeName name;
    std::copy_n(bytes.begin() + kShortHeader, kNameBytes, name.begin());
    contents.name = name;
    contents.checksum = WordAt(bytes, kShortHeader + kNameBytes + length);
    dataStart += kNameBytes;
  } else if (bytes.size() != kShortHeader + length) {
    return std::nullopt;
  }
  // The size checks above keep this subspan within bytes.
  const auto data = bytes.subspan(dataStart, length);
  contents.data.assign(data.begin(), data.end());
  return contents;
}

}  // namespace varnetta
