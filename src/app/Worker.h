// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "app/FileQueue.h"

namespace varnetta {

class ProcessingContext;

// The one worker thread: takes the queued recordings in order and has each
// one loaded and processed, while the front end only queues them and shows
// progress.
class Worker {
 public:
  // Loads and processes one recording; false ends the current pass over the
  // queue. A job that throws has its recording skipped, and the pass goes on.
  using Job = std::function<bool(const QueuedInput& input)>;

  // The context must outlive the worker.
  Worker(ProcessingContext& context, Job job);
  // Stops the worker (without pumping events) if it still runs.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Start();
  // Queues a recording and wakes the worker; never waits for the worker's work.
  void Push(QueuedInput input);
  // Asks the processing to stop and the worker to end, and returns once it
  // has ended. While waiting it calls pumpEvents (when given) again and
  // again, so that a front end keeps handling what the worker sends it.
  // Safe to call more than once.
  void StopWorker(const std::function<void()>& pumpEvents = {});

 private:
  void WorkerLoop();
  // Processes queued recordings until the queue is empty or a job ends the pass.
  void RunPass();
  // Shows the recording's path and runs the job on it; false ends the pass.
  bool Take(const QueuedInput& input);
  bool WaitForWork();
  void Wake();

  ProcessingContext& context_;
  Job job_;
  FileQueue queue_;
  std::thread thread_;
  std::atomic<bool> exitRequested_{false};
  std::condition_variable queueSignal_;
  std::mutex waitMutex_;
  std::mutex aliveMutex_;
  bool started_ = false;
};

}  // namespace varnetta
