// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ChannelWindow.h"

#include <utility>

namespace varnetta {

namespace {

// Samples kept before where the reader moved on to: a parser that searched
// ahead for a run of impulses goes back to the run's start.
constexpr std::size_t kKeptBehind = std::size_t{1} << 16;
// Samples a window holds; a move makes those after the kept ones, a block
// small enough to be read again while it is still in the processor's cache.
constexpr std::size_t kCapacity = std::size_t{1} << 18;
static_assert(kCapacity > kKeptBehind + ChannelWindow::kLeastAhead + 1);

}  // namespace

ChannelWindow::ChannelWindow(SignalView signal)
    : producer_(std::make_unique<SignalProducer>(signal)),
      data_(signal.data()),
      end_(static_cast<std::size_t>(producer_->Length())),
      size_(end_) {}

ChannelWindow::ChannelWindow(std::unique_ptr<ChannelProducer> producer)
    : producer_(std::move(producer)), size_(static_cast<std::size_t>(producer_->Length())) {}

ChannelWindow::Stretch ChannelWindow::Move(std::size_t from) {
  buffer_.resize(kCapacity);
  const std::size_t first = from > kKeptBehind ? from - kKeptBehind : 0;
  const std::size_t end = std::min(size_, first + kCapacity);
  std::size_t made = first;
  // Moving on: what the window holds from the new first sample on stays.
  if (first >= first_ && first < end_) {
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(first - first_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(end_ - first_), buffer_.begin());
    made = end_;
  }
  producer_->Produce(static_cast<std::int64_t>(made), std::span(buffer_).subspan(made - first, end - made));
  data_ = buffer_.data();
  first_ = first;
  end_ = end;
  return {data_, first_, end_};
}

void ChannelWindow::Copy(std::int64_t first, std::span<double> out) { producer_->Produce(first, out); }

double MeanLevel(ChannelWindow& channel) {
  const std::size_t n = std::min(channel.size(), static_cast<std::size_t>(kMaxSignalLength));
  double sum = 0.0;
  for (std::size_t i = 0; i < n;) {
    const ChannelWindow::Stretch stretch = channel.Around(i);
    const std::size_t end = std::min(n, stretch.end);
    for (; i < end; ++i) sum += stretch[i];
  }
  return n == 0 ? 0.0 : sum / static_cast<double>(n);
}

}  // namespace varnetta
