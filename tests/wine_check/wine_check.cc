// Proof that Wine really runs a Windows program of the build's word size: prints one
// line naming it and ends with status 42. A Wine without 32-bit support runs a 32-bit
// .exe as a silent no-op that ends with status 0, which the CI script tells apart.
#include <cstdio>

int main() {
  std::printf("vantrope wine check: %d-bit\n", static_cast<int>(sizeof(void*) * 8));
  return 42;
}
