#include "platform/processor_features.h"

#include <cstddef>  // brings in the C library's version macros

#if defined(__x86_64__) && defined(__GLIBC__) && (defined(__GNUC__) || defined(__clang__)) && \
    __has_include(<sys/platform/x86.h>)
#define VANTROPE_FEATURES_FROM_C_LIBRARY 1
// The header's inline functions return _Bool, a C type that clang does not take in C++
// (g++ does): the C++ name stands for it while the header is read.
#if defined(__clang__)
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
#elif defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vantrope::platform {

bool ProcessorHasCarryLess() {
#if defined(VANTROPE_FEATURES_FROM_C_LIBRARY)
  // "Active": the processor has it and the system lets it be used.
  return CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(SSSE3);
#elif defined(__x86_64__) || defined(__i386__)
  // (__builtin_cpu_supports would link the compiler's feature probe, which asks the
  // processor a dozen questions at every start.)
  static const bool supported = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (ecx & bit_PCLMUL) != 0 && (ecx & bit_SSSE3) != 0;
  }();
  return supported;
#else
  return false;
#endif
}

}  // namespace vantrope::platform
