// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Utf8.h"

#include <cstdint>

namespace varnetta {

// Decodes the code point at the start of text, which must not be empty because text[0] is read
// unchecked; it rejects stray continuation bytes, overlong forms, surrogates and values above
// U+10FFFF.
std::optional<Utf8CodePoint> DecodeUtf8(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) return Utf8CodePoint{lead, 1};
  // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  // A sequence cut short by the end of text is invalid.
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[i]);
    if ((next & 0xC0u) != 0x80u) return std::nullopt;
    c = (c << 6) | (next & 0x3Fu);
  }
  // These are the smallest values each length may carry: E0 80 80 decodes to 0, which is below
  // 0x800, so it is rejected as overlong; F4 90 80 80 decodes to 0x110000, which is above the
  // limit.
  constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return Utf8CodePoint{c, length};
}

// c is not checked here: a surrogate is written as three bytes like any other value below 0x10000.
void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Covers the C0 controls, DEL, and the C1 controls U+0080 to U+009F.
bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string ReplaceControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // An invalid byte is taken alone and counted as U+FFFD, which is not a control, so that raw
    // byte is copied through as it was.
    const std::optional<Utf8CodePoint> decoded = DecodeUtf8(text.substr(i));
    const std::size_t length = decoded ? decoded->length : 1;
    const char32_t c = decoded ? decoded->value : 0xFFFD;
    // A C1 control such as U+0085 takes two bytes, and both are replaced by a single '?'.
    if (IsControlCharacter(c)) {
      out += '?';
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Reserving the UTF-8 length is enough, since no code point takes more UTF-16 units than it
  // takes UTF-8 bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<Utf8CodePoint> decoded = DecodeUtf8(text.substr(i));
    const char32_t c = decoded ? decoded->value : 0xFFFD;
    i += decoded ? decoded->length : 1;
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // Split into a surrogate pair: for U+1F600, c - 0x10000 is 0xF600, which gives 0xD83D and
      // then 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    // Only a high surrogate followed by a low one combines into one code point; a lone or reversed
    // surrogate becomes U+FFFD.
    const bool pairs = high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pairs) {
      AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
      ++i;
    } else {
      const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
      AppendUtf8(out, surrogate ? char32_t{0xFFFD} : char32_t{unit});
    }
  }
  return out;
}

}  // namespace varnetta
