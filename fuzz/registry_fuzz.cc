// Fuzz target: exclusion patterns, then a sequence of offers (single ones, and runs of
// thousands of nodes or points of one net in ascending, descending or scattered order) for
// the NodeRegistry, with walks in between. A plain model (a set kept in CompareNodes order
// of the address texts) says what the registry must hold: every offer that is not excluded
// and not equal to one held. The counters must add up.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/configuration.h"
#include "fuzz_support.h"
#include "registry/node_address.h"
#include "registry/node_registry.h"
#include "testing/node_order.h"
#include "text/parse_integer.h"
#include "text/str255.h"

namespace {

using vantrope::CompareNodes;
using vantrope::Str255;
using vantrope::fuzz::Require;

// An address part as CompareComponent sees it.
struct Part {
  bool number = false;
  std::int32_t value = 0;
  std::string text;
};

struct Offer {
  Str255 domain;
  vantrope::NodeAddress node;
  Str255 address;  // the text of node
  Str255 host;
  std::array<Part, 4> parts;  // zone, net, node, point, split once
};

Offer MakeOffer(const Str255& domain, const vantrope::NodeAddress& node, const Str255& host) {
  Offer offer{domain, node, vantrope::AddressText(node), host, {}};
  const vantrope::AddressParts split = vantrope::SplitAddress(offer.address);
  const Str255* texts[4] = {&split.zone, &split.net, &split.node, &split.point};
  for (int i = 0; i < 4; ++i) {
    const vantrope::ParsedInteger parsed = vantrope::ParseInteger(*texts[i]);
    offer.parts[i] = {parsed.Ok(), parsed.value, texts[i]->ToString()};
  }
  return offer;
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

// CompareNodes on the parts split beforehand, so that the model stays quick with many
// thousands of entries; checked against CompareNodes itself on every single offer.
int ModelCompare(const Offer& a, const Offer& b) {
  const int domains = Sign(vantrope::Compare(a.domain, b.domain));
  if (domains != 0) return domains;
  for (int i = 0; i < 4; ++i) {
    const Part& x = a.parts[i];
    const Part& y = b.parts[i];
    const int c = x.number && y.number ? (x.value > y.value) - (x.value < y.value)
                                       : Sign(x.text.compare(y.text));
    if (c != 0) return c;
  }
  return 0;
}

bool Same(const Offer& a, const Offer& b) {
  return a.domain == b.domain && a.address == b.address && a.host == b.host;
}

const char* const kDomains[] = {"fidonet", "FidoNet", "", "fsxnet"};

// One address part: mostly small numbers and those at the 16-bit edge.
std::uint16_t TakePart(FuzzedDataProvider& input) {
  const std::uint8_t form = input.ConsumeIntegral<std::uint8_t>();
  if (form < 128) return static_cast<std::uint16_t>(form & 63);
  if (form < 192) return static_cast<std::uint16_t>(65535 - (form & 3));
  return input.ConsumeIntegral<std::uint16_t>();
}

vantrope::NodeAddress TakeNode(FuzzedDataProvider& input) {
  vantrope::NodeAddress node;
  node.zone = TakePart(input);
  node.net = TakePart(input);
  node.node = TakePart(input);
  if (input.ConsumeBool()) node.point = TakePart(input);
  return node;
}

std::string TakePattern(FuzzedDataProvider& input) {
  std::string address;
  const std::uint8_t shape = input.ConsumeIntegral<std::uint8_t>();
  if (shape < 32) {
    // Raw text from bytes that addresses and patterns are made of.
    static const char kAlphabet[] = "0123456789:/.*?a -$x+";
    const std::string raw = input.ConsumeRandomLengthString(40);
    for (unsigned char byte : raw)
      address += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return address;
  }
  address = vantrope::AddressText(TakeNode(input)).ToString();
  if (shape & 2) {
    const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, address.size());
    address.insert(at, (shape & 4) ? "*" : "?");
  }
  return address;
}

bool IsExcluded(const std::vector<std::string>& patterns, const Str255& address) {
  for (const std::string& pattern : patterns) {
    const bool wild = pattern.find_first_of("*?") != std::string::npos;
    if (wild ? vantrope::fuzz::ReferenceWildcardMatch(address.View(), pattern)
             : address.View() == pattern) {
      return true;
    }
  }
  return false;
}

// Up to this many held entries the registry is compared with the model after every offer;
// beyond it after every run of offers and at the end.
constexpr std::size_t kCompareEveryOfferUpTo = 256;

class RegistryRun {
 public:
  RegistryRun(const vantrope::ExcludeList& excludes, const std::vector<std::string>& patterns)
      : registry_(excludes), patterns_(patterns) {}

  // single: a lone offer, checked in full; otherwise one of a run, checked after the run.
  void OfferNode(const Offer& offer, bool single) {
    // The count puts the records in order: only single offers to a small registry look at
    // it every time.
    single = single && model_.size() <= kCompareEveryOfferUpTo;
    const std::int32_t count_before = single ? registry_.EntryCount() : 0;
    registry_.OfferNode(offer.node, offer.domain, offer.host);
    Model(offer, single, count_before);
  }

  // The offers of one domain as a batch made ready elsewhere, their texts in one block.
  void OfferBatch(const std::vector<Offer>& offers) {
    std::vector<unsigned char> bytes;
    std::vector<std::size_t> places;
    for (const Offer& offer : offers) {
      places.push_back(bytes.size());
      bytes.push_back(static_cast<unsigned char>(offer.host.Length()));
      bytes.insert(bytes.end(), offer.host.Bytes(), offer.host.Bytes() + offer.host.Length());
      bytes.push_back(0);  // no further hosts
    }
    if (offers.empty()) return;
    vantrope::NodeBatch batch;
    batch.texts.reset(new unsigned char[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), batch.texts.get());
    for (std::size_t i = 0; i < offers.size(); ++i) {
      batch.records.push_back(
          vantrope::BatchRecord::Make(offers[i].node.Key(), static_cast<std::uint32_t>(places[i])));
    }
    registry_.OfferNodes(offers[0].domain, batch);
    for (const Offer& offer : offers)
      Model(offer, false, 0);
  }

 private:
  // What the offer does to the model, and what it must have done to the registry.
  void Model(const Offer& offer, bool single, std::int32_t count_before) {
    ++offers_;

    if (IsExcluded(patterns_, offer.address)) {
      ++excluded_;
      Require(!single || registry_.EntryCount() == count_before, "an excluded offer adds nothing",
              offer.address.View());
      Require(registry_.Totals().excluded_nodes == excluded_, "every excluded offer is counted",
              offer.address.View());
      return;
    }
    Require(registry_.Totals().excluded_nodes == excluded_,
            "only excluded offers are counted as such", offer.address.View());

    store_.push_back(offer);
    const auto [place, inserted] = model_.insert(store_.size() - 1);
    if (!inserted) store_.pop_back();
    const bool found = !inserted;
    if (single) CheckModelCompare(offer, place);
    Require(!single || registry_.EntryCount() - count_before == (found ? 0 : 1),
            "an offer is held unless an equal node is held", offer.address.View());
    if (single) CompareWithModel();
  }

 public:
  void CompareWithModel() {
    const std::vector<Offer> held = HeldEntries();
    bool equal = held.size() == model_.size();
    auto next = model_.begin();
    for (std::size_t i = 0; equal && i < held.size(); ++i)
      equal = Same(held[i], store_[*next++]);
    Require(equal, "the registry holds the first offer of every node, in CompareNodes order");
  }

  void Finish() {
    CompareWithModel();
    const vantrope::RunTotals& totals = registry_.Totals();
    Require(totals.total_nodes == offers_, "every offer is counted");
    Require(registry_.EntryCount() + totals.excluded_nodes <= totals.total_nodes,
            "held, excluded and duplicate offers add up to the total");
  }

 private:
  // The model's quick comparison gives what CompareNodes gives, on the entry it found equal
  // or on the new entry's neighbours.
  void CheckModelCompare(const Offer& offer, std::set<std::size_t>::const_iterator place) const {
    auto check = [&](std::size_t index) {
      const Offer& held = store_[index];
      Require(ModelCompare(held, offer) ==
                  CompareNodes(held.domain, held.address, offer.domain, offer.address),
              "the model orders as CompareNodes", offer.address.View());
    };
    check(*place);
    if (place != model_.begin()) check(*std::prev(place));
    if (std::next(place) != model_.end()) check(*std::next(place));
  }

  std::vector<Offer> HeldEntries() const {
    std::vector<Offer> entries;
    registry_.Walk([&](const vantrope::NodeEntry& entry) {
      entries.push_back(
          {entry.Domain.ToStr255(), {}, entry.Address.ToStr255(), entry.Hostname.ToStr255(), {}});
    });
    return entries;
  }

  vantrope::NodeRegistry registry_;
  const std::vector<std::string>& patterns_;
  struct ModelLess {
    const std::deque<Offer>* store;
    bool operator()(std::size_t a, std::size_t b) const {
      return ModelCompare((*store)[a], (*store)[b]) < 0;
    }
  };
  std::deque<Offer> store_;  // every offer the model holds, in the order taken
  std::set<std::size_t, ModelLess> model_{ModelLess{&store_}};  // in CompareNodes order
  std::int32_t offers_ = 0;
  std::int32_t excluded_ = 0;
};

// A run of up to 256, or now and then up to 8192, nodes or points of one net, in
// ascending, descending or scattered order, offered one by one or in batches: enough entries to
// cross whatever blocks the storage is made of, and two long runs hold more than 8192.
void OfferRun(FuzzedDataProvider& input, RegistryRun& run) {
  const std::uint8_t order = input.ConsumeIntegral<std::uint8_t>();
  // Long runs only now and then: they cost a thousand short inputs.
  const int count = 1 + input.ConsumeIntegral<std::uint16_t>() % ((order & 8) ? 8192 : 256);
  const Str255 domain = kDomains[order % 4];
  const auto zone = static_cast<std::uint16_t>(1 + (order >> 2) % 4);
  const std::uint16_t net = input.ConsumeIntegral<std::uint8_t>();
  const bool points = order & 64;
  // Up to the 16-bit edge, where the keys' parts end.
  const int first = (order & 128) ? 65535 - count : 0;
  // Offered one by one, or in batches (as a list's parsing threads make them ready).
  const std::size_t batch_size = input.ConsumeIntegral<std::uint8_t>() % 64;
  std::vector<Offer> batch;
  for (int i = 0; i < count; ++i) {
    int number = i;
    if (order & 16) number = count - 1 - i;
    if (order & 32) number = static_cast<int>((static_cast<long>(i) * 7919) % count);
    number += first;
    vantrope::NodeAddress node{zone, net, static_cast<std::uint16_t>(number), 0};
    if (points) {
      node.node = 5;
      node.point = static_cast<std::uint16_t>(number + 1);
    }
    const Offer offer = MakeOffer(domain, node, "run.example");
    if (batch_size == 0) {
      run.OfferNode(offer, false);
      continue;
    }
    batch.push_back(offer);
    if (batch.size() == batch_size) {
      run.OfferBatch(batch);
      batch.clear();
    }
  }
  run.OfferBatch(batch);
  run.CompareWithModel();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  vantrope::ExcludeList excludes;
  std::vector<std::string> patterns;
  const int pattern_count = input.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < pattern_count; ++i) {
    patterns.push_back(Str255::FromView(TakePattern(input)).ToString());
    excludes.push_back(Str255::FromView(patterns.back()));
  }

  RegistryRun run(excludes, patterns);
  int runs_left = 2;
  while (input.remaining_bytes() > 0) {
    const std::uint8_t choice = input.ConsumeIntegral<std::uint8_t>();
    if (choice >= 248 && runs_left > 0) {
      --runs_left;
      OfferRun(input, run);
      continue;
    }
    const Str255 domain = kDomains[choice % 4];
    const vantrope::NodeAddress node = TakeNode(input);
    run.OfferNode(MakeOffer(domain, node, Str255::FromView(input.ConsumeRandomLengthString(20))),
                  true);
  }
  run.Finish();
  return 0;
}
