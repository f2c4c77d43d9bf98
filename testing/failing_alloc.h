// Allocation failure on demand, for the paths that handle running out of
// memory. A test binary that links it is linked with --wrap for malloc,
// calloc and realloc, so every call of those from the binary's own code goes
// through a wrapper that can be told to fail. Disarmed (the default), the
// wrappers count nothing and pass every call on, so GoogleTest and the C
// library allocate as usual.
#ifndef TAVORIN_TESTING_FAILING_ALLOC_H_
#define TAVORIN_TESTING_FAILING_ALLOC_H_

namespace tavorin::testing {

// Makes the allocation after the next `skip` ones (malloc, calloc or realloc) return
// a null pointer with errno set to ENOMEM. A negative `skip` disarms it.
void FailAllocationAfter(int skip);

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_FAILING_ALLOC_H_
