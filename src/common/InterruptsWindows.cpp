// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Interrupts.h"

#include <windows.h>

#include <climits>

namespace varnetta {

namespace {

// Counts the requests that WaitForInterrupt has not taken yet.
HANDLE requests = nullptr;

// How long a closing console waits for the work to stop: Windows ends the
// process once the handler returns, and at the latest after 5 seconds.
constexpr DWORD kCloseGraceMs = 4500;

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  ReleaseSemaphore(requests, 1, nullptr);
  const bool closing = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  // The program ends on its own once its work has stopped; returning earlier
  // would end it in the middle of a write.
  if (closing) Sleep(kCloseGraceMs);
  return TRUE;
}

}  // namespace

void TakeOverInterrupts() {
  if (requests == nullptr) requests = CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool WaitForInterrupt(std::chrono::milliseconds period) {
  if (requests == nullptr) return false;
  return WaitForSingleObject(requests, static_cast<DWORD>(period.count())) == WAIT_OBJECT_0;
}

}  // namespace varnetta
