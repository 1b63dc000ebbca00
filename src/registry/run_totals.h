// RunTotals: the run's counters, kept by the node registry as it takes offers and printed
// by the driver at the end. They are signed 32-bit values that wrap around (modulo 2^32)
// rather than overflow, and so is the duplicate count derived from them.
#ifndef VANTROPE_REGISTRY_RUN_TOTALS_H_
#define VANTROPE_REGISTRY_RUN_TOTALS_H_

#include <cstddef>
#include <cstdint>

namespace vantrope {

struct RunTotals {
  std::int32_t total_nodes = 0;     // every offer the readers made, whatever became of it
  std::int32_t excluded_nodes = 0;  // the offers refused by an exclusion pattern

  void CountOffer() { total_nodes = Wrapped(Unsigned(total_nodes) + 1); }
  void CountOffers(std::size_t count) {
    total_nodes = Wrapped(Unsigned(total_nodes) + static_cast<std::uint32_t>(count));
  }
  void CountExclusion() { excluded_nodes = Wrapped(Unsigned(excluded_nodes) + 1); }

  // The offers dropped because the same node was already held: neither excluded nor
  // among the written_nodes the registry holds.
  std::int32_t DuplicateNodes(std::int32_t written_nodes) const {
    return Wrapped(Unsigned(total_nodes) - Unsigned(excluded_nodes) - Unsigned(written_nodes));
  }

 private:
  // The arithmetic runs on the unsigned values, where it is defined to wrap.
  static std::uint32_t Unsigned(std::int32_t value) { return static_cast<std::uint32_t>(value); }
  static std::int32_t Wrapped(std::uint32_t value) { return static_cast<std::int32_t>(value); }
};

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_RUN_TOTALS_H_
