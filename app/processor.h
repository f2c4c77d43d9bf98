// What the processor running the program can do, asked once at start, for
// the scans that have a wider form.
#ifndef TAVORIN_APP_PROCESSOR_H_
#define TAVORIN_APP_PROCESSOR_H_

namespace tavorin {

// Whether the processor has AVX2; false off x86-64.
extern const bool kProcessorHasAvx2;

}  // namespace tavorin

#endif  // TAVORIN_APP_PROCESSOR_H_
