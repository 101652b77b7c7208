// SPDX-License-Identifier: GPL-3.0-or-later
#include "sweep/AheadPasses.h"

#include <system_error>
#include <utility>

namespace varnetta {

AheadPasses::AheadPasses(std::vector<Task> tasks) : slots_(tasks.size()) {
  for (std::size_t i = 0; i < tasks.size(); ++i) slots_[i].task = std::move(tasks[i]);
  // Without a second task there is nothing to overlap.
  if (slots_.size() < 2) return;
  try {
    helper_ = std::thread([this] { HelpOut(); });
  } catch (const std::system_error&) {
    // No second thread: Take runs every task here.
  }
}

AheadPasses::~AheadPasses() {
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  changed_.notify_all();
  if (helper_.joinable()) helper_.join();
}

AheadPasses::Slot* AheadPasses::NextStartable() {
  for (Slot& slot : slots_) {
    if (slot.state == State::Waiting) return &slot;
  }
  return nullptr;
}

// Marks the slot Running before unlocking, so neither thread can claim it twice. The task runs
// without the lock, so Take and the helper can each run a task at once. The result and any
// exception are stored under the lock, and notify_all wakes whoever waits on this slot.
void AheadPasses::Run(Slot& slot, std::unique_lock<std::mutex>& lock) {
  slot.state = State::Running;
  lock.unlock();
  PassRecognition result;
  std::exception_ptr failure;
  try {
    result = slot.task();
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  slot.result = std::move(result);
  slot.failure = failure;
  slot.state = State::Done;
  changed_.notify_all();
}

// Claims the first task not yet begun, over and over, and returns once every task has begun. The
// thread then ends and the destructor's join returns.
void AheadPasses::HelpOut() {
  std::unique_lock lock(mutex_);
  while (!abandoned_) {
    if (Slot* slot = NextStartable()) {
      Run(*slot, lock);
      continue;
    }
    bool allBegun = true;
    for (const Slot& s : slots_) allBegun = allBegun && s.state != State::Waiting;
    if (allBegun) return;
    changed_.wait(lock);
  }
}

// Runs the wanted task here if it has not begun. If the helper holds it, runs other waiting tasks
// meanwhile, for example task 1 while the helper runs task 0. It waits only when nothing is left
// to start.
void AheadPasses::AwaitLocked(Slot& wanted, std::unique_lock<std::mutex>& lock) {
  while (wanted.state != State::Done) {
    if (wanted.state == State::Waiting) {
      Run(wanted, lock);
    } else if (Slot* other = NextStartable()) {
      Run(*other, lock);
    } else {
      changed_.wait(lock);
    }
  }
}

// index must be below the task count. The result is moved out, and a stored exception is rethrown
// instead of returning.
PassRecognition AheadPasses::Take(std::size_t index) {
  std::unique_lock lock(mutex_);
  Slot& wanted = slots_[index];
  AwaitLocked(wanted, lock);
  if (wanted.failure) std::rethrow_exception(wanted.failure);
  return std::move(wanted.result);
}

}  // namespace varnetta
