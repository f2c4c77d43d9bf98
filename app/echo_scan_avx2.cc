// The echo's scan 32 bytes at a time. This file alone is compiled for AVX2
// (app/CMakeLists.txt); its functions run only on a processor that has it.
#include "app/echo_scan.h"

namespace tavorin {
namespace echo_scan {

size_t plain_run_avx2_latin1(const unsigned char* p, size_t n) {
  return plain_run_by<Lanes<32>, false>(p, n);
}

size_t plain_run_avx2_utf8(const unsigned char* p, size_t n) {
  return plain_run_by<Lanes<32>, true>(p, n);
}

}  // namespace echo_scan
}  // namespace tavorin
