// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ProgramArguments.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "common/Utf8.h"

namespace varnetta {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  // Splits the wide command line anew, so count need not equal argc, and argv is used only when
  // that split fails.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    arguments.push_back(Utf8FromUtf16(reinterpret_cast<const char16_t*>(wide[i])));
  }
  // The array is freed only after every text has been copied out of it.
  LocalFree(wide);
  return arguments;
}

}  // namespace varnetta
