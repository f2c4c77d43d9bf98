// Deadlines for the waits of the test support: every wait for a child, a
// terminal or a server is bounded by one, and none sleeps for a fixed time.
#ifndef TAVORIN_TESTING_DEADLINE_H_
#define TAVORIN_TESTING_DEADLINE_H_

#include <chrono>

namespace tavorin::testing {

using Clock = std::chrono::steady_clock;

// The time point `timeout_ms` from now.
inline Clock::time_point DeadlineIn(int timeout_ms) {
  return Clock::now() + std::chrono::milliseconds(timeout_ms);
}

// The milliseconds left before `deadline`, never below 0: a timeout for
// poll() that ends the wait at the deadline.
inline int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_DEADLINE_H_
