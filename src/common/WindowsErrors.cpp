// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/WindowsErrors.h"

#include <windows.h>

#include "common/TextFormat.h"
#include "common/Utf8.h"

namespace varnetta {

// Asks first for the US English text; FormatMessageW returns the count of wide characters written,
// or 0 when it fails, and the buffer caps that at 512.
std::string WindowsErrorText(unsigned long error) {
  wchar_t buffer[512] = {};
  constexpr DWORD kFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = FormatMessageW(kFlags, nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer,
                                static_cast<DWORD>(std::size(buffer)), nullptr);
  // If the English text is not available, language 0 lets the system choose the language, so the
  // text may not be English.
  if (length == 0) length = FormatMessageW(kFlags, nullptr, error, 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  std::string text = Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
  // Trailing full stops, spaces and line ends go: "Access is denied.\r\n" becomes "Access is
  // denied".
  while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) {
    text.pop_back();
  }
  return text.empty() ? FormatText("Windows error %lu", error) : text;
}

}  // namespace varnetta
