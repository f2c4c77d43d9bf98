// Numbers as a failing test shows them: decimal text and the exact bits, so
// that 0 and -0, or two NaNs, tell apart in the message.
#ifndef TAVORIN_TESTING_VALUE_TEXT_H_
#define TAVORIN_TESTING_VALUE_TEXT_H_

#include <inttypes.h>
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

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_VALUE_TEXT_H_
