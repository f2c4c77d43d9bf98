#include "app/echo_scan.h"

namespace tavorin {
namespace echo_scan {

#if defined(TAVORIN_ECHO_AVX2)
namespace {

/* Asked once, at start: __builtin_cpu_init must come first when the answer
   is wanted before main. */
bool processor_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

const bool kHasAvx2 = processor_has_avx2();
#endif

}  // namespace echo_scan
}  // namespace tavorin
