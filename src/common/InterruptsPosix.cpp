// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Interrupts.h"

#include <pthread.h>

#include <csignal>
#include <ctime>

namespace varnetta {

namespace {

sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Closing the terminal stops the work as Ctrl-C does.
  sigaddset(&signals, SIGHUP);
  return signals;
}

}  // namespace

// The signals are blocked in this thread and in every thread it starts from
// now on, so that none of the work's writes is ever cut short by one: they
// wait for WaitForInterrupt.
void TakeOverInterrupts() {
  const sigset_t signals = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

bool WaitForInterrupt(std::chrono::milliseconds period) {
  const sigset_t signals = InterruptSignals();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(period);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(period - seconds).count())};
  return sigtimedwait(&signals, nullptr, &timeout) > 0;
}

}  // namespace varnetta
