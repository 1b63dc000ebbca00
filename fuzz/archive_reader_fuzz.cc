// Fuzz target for the ZIP reader: the input, after the ZIP signature, is a whole archive
// file. The reader must never ask for a byte outside the file, must stay within a fixed
// amount of heap, and must come to an end, whatever the bytes say.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "archive/zip_archive.h"
#include "archive/zip_member_source.h"
#include "testing/zip_test_support.h"

namespace {

// Every allocation through operator new (zlib's included) is counted, live and at peak.
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void* Allocate(std::size_t size) {
  void* address = std::malloc(size == 0 ? 1 : size);
  if (address == nullptr) return nullptr;
  const std::size_t now = live_bytes += malloc_usable_size(address);
  std::size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return address;
}

void Deallocate(void* address) {
  if (address == nullptr) return;
  live_bytes -= malloc_usable_size(address);
  std::free(address);
}

// The heap one input may take: the end-record search, one extra field, the member
// source's input buffer, zlib's window and state, and the output buffer below.
constexpr std::size_t kHeapBound = 1 << 20;
// Unpacking is cut here rather than at the program's own limit, so that one input takes
// milliseconds; the limit's logic is the same.
constexpr std::uint64_t kUnpackLimit = 8 << 20;
constexpr long kOutputSize = 64 * 1024;

}  // namespace

void* operator new(std::size_t size) {
  void* address = Allocate(size);
  if (address == nullptr) throw std::bad_alloc();
  return address;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* address) noexcept {
  Deallocate(address);
}
void operator delete[](void* address) noexcept {
  Deallocate(address);
}
void operator delete(void* address, std::size_t) noexcept {
  Deallocate(address);
}
void operator delete[](void* address, std::size_t) noexcept {
  Deallocate(address);
}
void operator delete(void* address, const std::nothrow_t&) noexcept {
  Deallocate(address);
}
void operator delete[](void* address, const std::nothrow_t&) noexcept {
  Deallocate(address);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vantrope::ZipMember;
  using vantrope::ZipMemberSource;
  using vantrope::zip_test::InputLog;
  using vantrope::zip_test::MemoryInput;

  std::string file("PK\3\4", 4);
  file.append(reinterpret_cast<const char*>(data), size);
  InputLog log;
  {
    auto input = std::make_unique<MemoryInput>(std::move(file), &log);
    const std::size_t start = live_bytes.load();
    peak_bytes = start;
    ZipMember member;
    if (vantrope::FindListMember(*input, &member)) {
      ZipMemberSource source(std::move(input), member, kUnpackLimit);
      auto output = std::make_unique<unsigned char[]>(kOutputSize);
      std::uint64_t delivered = 0;
      long got = 0;
      while ((got = source.Read(output.get(), kOutputSize)) > 0) {
        delivered += static_cast<std::uint64_t>(got);
        if (delivered > kUnpackLimit) std::abort();
      }
      source.Close();
    }
    if (peak_bytes.load() - start > kHeapBound) std::abort();
  }
  if (log.out_of_range_reads != 0) std::abort();
  return 0;
}
