// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace varnetta {

// The user's requests to stop a program that runs in a terminal: Ctrl-C,
// closing the terminal (or console window), a request to terminate. Once
// taken over they no longer end the program; it takes them one at a time
// and stops its work at a safe point.

// Takes the requests over. Call before the program starts any thread: on
// POSIX the threads started later inherit that no signal interrupts them.
void TakeOverInterrupts();

// True when a request arrived within the period (or had arrived unseen).
bool WaitForInterrupt(std::chrono::milliseconds period);

}  // namespace varnetta
