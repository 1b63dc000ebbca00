// What the processor can do, for the line CRC that runs over every byte of a list:
// multiply without carries (PCLMULQDQ, with SSSE3's byte shuffle), which folds the CRC
// sixteen bytes at a time. Where the C library tells what it found at the program's start
// (x86-64 with glibc) it is asked, since asking the processor itself is a trip to the
// hypervisor in a virtual machine; elsewhere on x86 the processor is asked once.
#ifndef VANTROPE_PLATFORM_PROCESSOR_FEATURES_H_
#define VANTROPE_PLATFORM_PROCESSOR_FEATURES_H_

namespace vantrope::platform {

// True where the processor (and the build) can fold the CRC: never off x86.
bool ProcessorHasCarryLess();

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_PROCESSOR_FEATURES_H_
