// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace varnetta::testing {

// Runs the event loop until the condition holds or the time is up. Unlike
// QTest::qWait, which sleeps between rounds of events, it handles each event
// as it comes, so the worker, whose every report waits for the window, runs
// at its own pace.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

}  // namespace varnetta::testing
