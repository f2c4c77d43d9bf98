#include "app/processor.h"

namespace tavorin {
namespace {

/* Asked before main: __builtin_cpu_init must come first then. */
bool processor_has_avx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

const bool kProcessorHasAvx2 = processor_has_avx2();

}  // namespace tavorin
