// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "common/ChannelProducer.h"
#include "common/ChannelWindow.h"

namespace varnetta {
namespace {

// A channel whose sample i is i itself, which notes how many samples it
// was asked for.
class CountingProducer final : public ChannelProducer {
 public:
  explicit CountingProducer(std::int32_t length, std::int64_t* made) : length_(length), made_(made) {}
  std::int32_t Length() const override { return length_; }

 private:
  void ProduceInside(std::int32_t first, std::span<double> out) override {
    for (std::size_t j = 0; j < out.size(); ++j) out[j] = static_cast<double>(first + static_cast<std::int64_t>(j));
    *made_ += static_cast<std::int64_t>(out.size());
  }

  std::int32_t length_;
  std::int64_t* made_;
};

constexpr std::int32_t kLength = 3'000'000;  // several windows long

TEST(ChannelProducer, GivesZerosOutsideTheChannel) {
  std::int64_t made = 0;
  CountingProducer producer(10, &made);
  struct Row {
    std::int64_t first;
    std::vector<double> expected;
  };
  const Row rows[] = {
      {-3, {0, 0, 0, 0, 1}}, {8, {8, 9, 0, 0, 0}}, {-5, {0, 0, 0, 0, 0}}, {10, {0, 0, 0, 0, 0}}, {40, {0, 0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.first);
    std::vector<double> out(5, 7.0);
    producer.Produce(row.first, out);
    EXPECT_EQ(out, row.expected);
  }
}

TEST(ChannelWindow, ReadingOnMakesEachSampleOnce) {
  std::int64_t made = 0;
  ChannelWindow window(std::make_unique<CountingProducer>(kLength, &made));
  ASSERT_EQ(window.size(), static_cast<std::size_t>(kLength));
  for (std::size_t i = 0; i < window.size();) {
    const ChannelWindow::Stretch stretch = window.Around(i);
    ASSERT_LE(stretch.first + (i > 0 ? 1 : 0), i);
    ASSERT_GT(stretch.end, i);
    for (; i < stretch.end; ++i) ASSERT_EQ(stretch[i], static_cast<double>(i));
  }
  EXPECT_EQ(made, kLength);
}

// A reader that wanders, mostly on but at times back, a little or far: every
// stretch holds what it asks for, with the right samples.
TEST(ChannelWindow, StepsBackAndOnWithTheRightSamples) {
  std::int64_t made = 0;
  ChannelWindow window(std::make_unique<CountingProducer>(kLength, &made));
  std::mt19937 random(3);
  std::size_t at = 0;
  for (int step = 0; step < 20000; ++step) {
    const int move = static_cast<int>(random() % 100);
    if (move < 3 && at > 200'000) {
      at -= random() % 200'000;  // far back
    } else if (move < 10 && at > 1000) {
      at -= random() % 1000;  // a little back
    } else {
      at = std::min<std::size_t>(at + random() % 2000, kLength - 1);
    }
    const std::size_t to = at + 1 + random() % ChannelWindow::kLeastAhead;
    const ChannelWindow::Stretch stretch = window.Covering(at, to);
    ASSERT_LE(stretch.first, at);
    ASSERT_GE(stretch.end, std::min<std::size_t>(to, kLength));
    ASSERT_EQ(stretch[at], static_cast<double>(at));
    ASSERT_EQ(stretch[stretch.end - 1], static_cast<double>(stretch.end - 1));
  }
  // Moving on keeps what the window holds: far fewer samples are made than read.
  EXPECT_LT(made, std::int64_t{20000} * 200'000);
}

TEST(ChannelWindow, OverMemoryIsAViewOfTheSignal) {
  const Signal signal = {1.0, 2.0, 3.0};
  ChannelWindow window(signal);
  const ChannelWindow::Stretch stretch = window.Around(2);
  EXPECT_EQ(stretch.samples, signal.data());
  EXPECT_EQ(stretch.end, 3u);
  std::vector<double> copy(5, 7.0);
  window.Copy(-1, copy);
  EXPECT_EQ(copy, (std::vector<double>{0.0, 1.0, 2.0, 3.0, 0.0}));
}

TEST(MeanLevel, SumsAStreamedChannelInOrder) {
  std::int64_t made = 0;
  ChannelWindow window(std::make_unique<CountingProducer>(kLength, &made));
  double sum = 0.0;
  for (std::int32_t i = 0; i < kLength; ++i) sum += static_cast<double>(i);
  EXPECT_EQ(MeanLevel(window), sum / kLength);
}

}  // namespace
}  // namespace varnetta
