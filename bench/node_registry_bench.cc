// Filling the node registry with distinct addresses in list order, in reverse order and in
// random order, and putting them in order with the first walk. Reports the time per offer
// (the memory a whole run takes is measured by bench/targets_bench.sh, as peak RSS).
//
// For comparison, the time of one memory read that waits for the one before, at random
// places in 17 MiB and 70 MiB: what a search at random places would wait for beyond the
// caches, which the registry's offers do not make.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "config/configuration.h"
#include "registry/node_registry.h"
#include "registry/node_sort.h"
#include "text/str255.h"

namespace vantrope {
namespace {

enum Order { kListOrder, kReverseOrder, kRandomOrder };

// The i-th address in registry order, shaped like 2:5020/1234.5: every node of a net
// followed by its points 1 to 9.
using Address = NodeAddress;
Address AddressNumber(std::int32_t i) {
  return NodeAddress{2, static_cast<std::uint16_t>(1000 + i / 90000),
                     static_cast<std::uint16_t>(1000 + (i / 10) % 9000),
                     static_cast<std::uint16_t>(i % 10)};
}

const std::vector<Address>& Offers(std::int32_t count, Order order) {
  static std::vector<Address> offers;
  static std::int32_t made_count = -1;
  static Order made_order = kListOrder;
  if (count != made_count || order != made_order) {
    std::vector<std::int32_t> numbers(static_cast<std::size_t>(count));
    std::iota(numbers.begin(), numbers.end(), 0);
    if (order == kReverseOrder) std::reverse(numbers.begin(), numbers.end());
    if (order == kRandomOrder) std::shuffle(numbers.begin(), numbers.end(), std::mt19937(42));
    offers.clear();
    offers.shrink_to_fit();
    offers.reserve(numbers.size());
    for (std::int32_t number : numbers)
      offers.push_back(AddressNumber(number));
    made_count = count;
    made_order = order;
  }
  return offers;
}

void BM_OfferNodes(benchmark::State& state) {
  const std::int32_t count = static_cast<std::int32_t>(state.range(0));
  const Order order = static_cast<Order>(state.range(1));
  const std::vector<Address>& offers = Offers(count, order);
  const Str255 domain = "fidonet";
  const Str255 host = "binkp.example.net";
  const ExcludeList excludes;
  for (auto _ : state) {
    // On the heap, so that it can be freed while the clock stands still.
    auto held = std::make_unique<NodeRegistry>(excludes);
    NodeRegistry& registry = *held;
    for (const Address& address : offers)
      registry.OfferNode(address, domain, host);
    // The order is made at the first walk: part of the cost of the offers.
    registry.Walk([](const NodeEntry&) {});
    state.PauseTiming();
    if (registry.EntryCount() != count) state.SkipWithError("an offer was lost");
    held.reset();
    state.ResumeTiming();
  }
  const char* const labels[] = {"list order", "reverse order", "random order"};
  state.SetLabel(labels[order]);
  state.counters["per_offer"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A random cycle through count cache lines, each holding the number of the next.
void BM_DependentReads(benchmark::State& state) {
  struct alignas(64) Line {
    std::size_t next;
  };
  const std::size_t count = static_cast<std::size_t>(state.range(0)) / sizeof(Line);
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::vector<Line> lines(count);
  for (std::size_t i = 0; i < count; ++i)
    lines[order[i]].next = order[(i + 1) % count];
  constexpr std::int64_t kReads = 1 << 20;
  std::size_t at = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kReads; ++i)
      at = lines[at].next;
    benchmark::DoNotOptimize(at);
  }
  state.counters["per_read"] = benchmark::Counter(
      kReads, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_DependentReads)
    ->Arg(std::int64_t{17} << 20)
    ->Arg(std::int64_t{70} << 20)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OfferNodes)
    ->ArgsProduct({{10000, 100000, 1000000, NodeRegistry::kMaximumEntries},
                   {kListOrder, kReverseOrder, kRandomOrder}})
    ->Unit(benchmark::kMillisecond);

// The sort of the records of one domain on 1, 2, 4 and 8 threads: 808,098 nodes, as the
// 1,000,000-line benchmark list holds, in the order a nodelist gives them (nets in runs,
// their nodes rising), in batches of 2,900 as a list's chunks give them, sorted into fresh
// memory as the registry does.
void BM_SortRecords(benchmark::State& state) {
  std::mt19937_64 random(7);
  constexpr std::size_t kRecords = 808098;
  const std::vector<unsigned char> hosts(kRecords + 60);  // where the records' texts would be
  std::vector<NodeRecord> offered;
  while (offered.size() < kRecords) {
    const std::uint64_t zone_net =
        (std::uint64_t{1 + random() % 4} << 48) | (std::uint64_t{random() % 30000} << 32);
    for (std::uint64_t node = 1; node < 60; ++node)
      offered.push_back(NodeRecord::Make(zone_net | node << 16, &hosts[offered.size()]));
  }
  RecordRuns runs;
  for (std::size_t at = 0; at < offered.size(); at += 2900)
    runs.push_back(
        RecordRun{offered.data() + at, std::min<std::size_t>(2900, offered.size() - at)});
  for (auto _ : state) {
    const std::unique_ptr<NodeRecord[]> sorted(new NodeRecord[offered.size()]);
    SortByKey(runs, sorted.get(), static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(sorted.get());
  }
}
BENCHMARK(BM_SortRecords)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vantrope
