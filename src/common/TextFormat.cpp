// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TextFormat.h"

#include <cstdarg>
#include <cstdio>

#include "common/ClassicLocale.h"

namespace varnetta {

std::string FormatText(const char* format, ...) {
  // Held for the whole call, so both vsnprintf passes write '.' as the decimal point.
  const ClassicLocale classic;
  va_list args;
  va_start(args, format);
  va_list measure;
  // The measuring pass uses up its va_list, so it works on a copy and the writing pass still gets
  // args unread.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  // A zero length or an encoding error leaves text empty.
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  va_end(args);
  return text;
}

}  // namespace varnetta
