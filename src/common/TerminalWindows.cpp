// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

namespace varnetta {

namespace {

UINT originalOutputPage = 0;

void RestoreOutputPage() { SetConsoleOutputCP(originalOutputPage); }

}  // namespace

void PrepareStandardStreams() {
  originalOutputPage = GetConsoleOutputCP();
  if (originalOutputPage != 0 && originalOutputPage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    std::atexit(RestoreOutputPage);
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// The NUL device is a character device as a console is; only a console has
// a console mode.
bool IsTerminal(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace varnetta
