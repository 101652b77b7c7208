// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "sweep/AheadPasses.h"

namespace varnetta {
namespace {

// A recognition that only marks its record with its own number.
AheadPasses::Task Numbered(std::int32_t number, std::atomic<int>* runs = nullptr) {
  // The optional counter lets a test see how many times the task body actually ran.
  return [number, runs] {
    if (runs != nullptr) ++*runs;
    PassRecognition result;
    result.record.tuneStart = number;
    // This log line ties the report to the same task as the record, so the test can check that
    // both came from one task.
    result.report.AppendWorkLog("pass " + std::to_string(number));
    return result;
  };
}

TEST(AheadPasses, EachTakeGivesItsOwnTasksResult) {
  // For each count, the results are taken in index order, and every index must yield the result of
  // its own task.
  for (std::size_t count : {1u, 2u, 9u, 15u}) {
    SCOPED_TRACE(count);
    std::vector<AheadPasses::Task> tasks;
    for (std::size_t i = 0; i < count; ++i) tasks.push_back(Numbered(static_cast<std::int32_t>(i)));
    AheadPasses ahead(std::move(tasks));
    for (std::size_t i = 0; i < count; ++i) {
      const PassRecognition result = ahead.Take(i);
      EXPECT_EQ(result.record.tuneStart, static_cast<std::int32_t>(i));
      EXPECT_EQ(result.report.messages, std::vector<std::string>{"pass " + std::to_string(i)});
    }
  }
}

TEST(AheadPasses, AFailingTaskFailsItsTakeOnly) {
  // The middle task throws, and Take(1) must pass that exception on, while Take(0) and Take(2)
  // still return their own results.
  std::vector<AheadPasses::Task> tasks{Numbered(0), [] () -> PassRecognition { throw std::runtime_error("bad"); },
                                       Numbered(2)};
  AheadPasses ahead(std::move(tasks));
  EXPECT_EQ(ahead.Take(0).record.tuneStart, 0);
  EXPECT_THROW(ahead.Take(1), std::runtime_error);
  EXPECT_EQ(ahead.Take(2).record.tuneStart, 2);
}

}  // namespace
}  // namespace varnetta
