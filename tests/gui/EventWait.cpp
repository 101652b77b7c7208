// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/EventWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace varnetta::testing {

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  QTimer tick;
  // Every 10 ms tick checks the condition and the deadline, and leaves the loop once either holds.
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (condition() || elapsed.hasExpired(timeoutMs)) loop.quit();
  });
  tick.start(10);
  // Skips the loop entirely if the condition already holds.
  if (!condition()) loop.exec();
  // Checks the condition once more, so a condition that became true at the deadline still counts
  // as met.
  return condition();
}

}  // namespace varnetta::testing
