// Values as a failing test shows them: numbers as decimal text and their
// exact bits (0 and -0, or two NaNs, tell apart), errno values and exit
// statuses by name.
#ifndef TAVORIN_TESTING_VALUE_TEXT_H_
#define TAVORIN_TESTING_VALUE_TEXT_H_

#include <inttypes.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace tavorin::testing {

inline uint32_t Bits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline uint64_t Bits(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float FloatOfBits(uint32_t bits) {
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

inline double DoubleOfBits(uint64_t bits) {
  double value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// "1.5 (bits 0x3fc00000)": equal texts are equal bits.
inline std::string ValueText(float value) {
  char text[64];
  snprintf(text, sizeof text, "%.9g (bits 0x%08" PRIx32 ")", static_cast<double>(value),
           Bits(value));
  return text;
}

inline std::string ValueText(double value) {
  char text[64];
  snprintf(text, sizeof text, "%.17g (bits 0x%016" PRIx64 ")", value, Bits(value));
  return text;
}

// "ENOENT" for ENOENT; "errno 0" or "errno N" when it has no name.
inline std::string ErrnoName(int error) {
  const char* name = error != 0 ? strerrorname_np(error) : nullptr;
  return name != nullptr ? name : "errno " + std::to_string(error);
}

// A child's status as the tests' Wait gives it: "exit 0", "SIGALRM" for
// 128 + a signal number, "no end (-1)" for -1.
inline std::string ExitText(int status) {
  if (status == -1) return "no end (-1)";
  if (status > 128 && status < 128 + NSIG) {
    const char* name = sigabbrev_np(status - 128);
    if (name != nullptr) return std::string("SIG") + name;
  }
  return "exit " + std::to_string(status);
}

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_VALUE_TEXT_H_
