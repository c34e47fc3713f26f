// A time limit for a wait that a signal may cut short, and that then goes on
// for the time left.
#pragma once

#include <chrono>

namespace console {

class Deadline {
 public:
  /// `milliseconds` from now; no limit when negative.
  explicit Deadline(int milliseconds)
      : unlimited_(milliseconds < 0),
        end_(Clock::now() + std::chrono::milliseconds(milliseconds)) {}

  /// The whole milliseconds left, rounded up, 0 once the time is up; -1
  /// without a limit. As poll() and its kin take a timeout.
  int millisecondsLeft() const {
    if (unlimited_) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool unlimited_;
  Clock::time_point end_;
};

}  // namespace console
