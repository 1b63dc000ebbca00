// Fuzz target: exclusion patterns, then a sequence of offers (single ones, and runs of
// thousands of nodes of one net in ascending, descending or scattered order) for the
// NodeRegistry. A plain model (a vector kept in CompareNodes order) says what the registry
// must hold. While no address part holds a number in one address of a domain and a text
// that is no number in another, the order is consistent and the registry must equal the
// model; after that, each offer must still add at most one entry, drop only an offer equal
// to a held entry, and the counters must add up.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "fuzz_support.h"
#include "registry/node_order.h"
#include "registry/node_registry.h"
#include "text/parse_integer.h"
#include "text/str255.h"

namespace {

using vantrope::CompareNodes;
using vantrope::Str255;
using vantrope::fuzz::Require;

struct Held {
  Str255 domain;
  Str255 address;
  Str255 host;
};

const char* const kDomains[] = {"fidonet", "FidoNet", "", "fsxnet"};

// One address part: mostly small numbers, written in the ways ParseInteger reads alike,
// sometimes no number at all.
std::string TakePart(FuzzedDataProvider& input) {
  const std::uint8_t form = input.ConsumeIntegral<std::uint8_t>();
  static const char* const kLarge[] = {"2147483647", "2147483648", "-2147483648",
                                       "$FFFFFFFF",  "4294967295", "-1"};
  const std::string number = std::to_string(form & 15);
  switch (form >> 4) {
    case 0:
      return "0" + number;
    case 1:
      return "+" + number;
    case 2:
      return " " + number;
    case 3:
      return "$" + std::string(1, "0123456789ABCDEF"[form & 15]);
    case 4:
      return kLarge[(form & 15) % 6];
    case 5:
      return number + "a";
    case 6:
      return "";
    case 7:
      return input.ConsumeRandomLengthString(30);
    default:
      return number;
  }
}

std::string TakeAddress(FuzzedDataProvider& input, bool pattern) {
  std::string address;
  const std::uint8_t shape = input.ConsumeIntegral<std::uint8_t>();
  if (shape < 32) {
    // Raw text from bytes that addresses and patterns are made of.
    static const char kAlphabet[] = "0123456789:/.*?a -$x+";
    const std::string raw = input.ConsumeRandomLengthString(40);
    for (unsigned char byte : raw)
      address += kAlphabet[byte % (sizeof kAlphabet - 1)];
    if (!pattern) {
      for (char& c : address) {
        if (c == '*' || c == '?') c = '1';
      }
    }
    return address;
  }
  address = TakePart(input) + ":" + TakePart(input) + "/" + TakePart(input);
  if (shape & 1) address += "." + TakePart(input);
  if (pattern && (shape & 2)) {
    const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, address.size());
    address.insert(at, (shape & 4) ? "*" : "?");
  }
  return address;
}

bool IsExcluded(const std::vector<std::string>& patterns, const std::string& address) {
  for (const std::string& pattern : patterns) {
    const bool wild = pattern.find_first_of("*?") != std::string::npos;
    if (wild ? vantrope::fuzz::ReferenceWildcardMatch(address, pattern) : address == pattern) {
      return true;
    }
  }
  return false;
}

bool Same(const Held& a, const Held& b) {
  return a.domain == b.domain && a.address == b.address && a.host == b.host;
}

// What each address part (zone, net, node, point) holds. An empty part sorts before every
// other and numbers sort among themselves, so only a number and a text that is no number in
// the same part of one domain can make the order inconsistent.
enum class PartKind { kEmpty, kNumber, kText };

std::array<PartKind, 4> PartKinds(const Str255& address) {
  const vantrope::AddressParts parts = vantrope::SplitAddress(address);
  std::array<PartKind, 4> kinds;
  const Str255* texts[4] = {&parts.zone, &parts.net, &parts.node, &parts.point};
  for (int i = 0; i < 4; ++i) {
    kinds[i] = texts[i]->Empty()                        ? PartKind::kEmpty
               : vantrope::ParseInteger(*texts[i]).Ok() ? PartKind::kNumber
                                                        : PartKind::kText;
  }
  return kinds;
}

// Up to this many held entries the registry is compared with the model after every offer;
// beyond it after every run of offers and at the end.
constexpr std::size_t kCompareEveryOfferUpTo = 256;

class RegistryRun {
 public:
  RegistryRun(const vantrope::ExcludeList& excludes, const std::vector<std::string>& patterns)
      : registry_(excludes), patterns_(patterns) {}

  void Offer(const Held& offer) {
    const std::int32_t count_before = registry_.EntryCount();
    registry_.OfferNode(offer.address, offer.domain, offer.host);
    registry_.AddToTotalNodes(1);
    ++offers_;

    if (IsExcluded(patterns_, offer.address.ToString())) {
      ++excluded_;
      Require(registry_.EntryCount() == count_before, "an excluded offer adds nothing",
              offer.address.View());
      Require(registry_.ExcludedNodes() == excluded_, "every excluded offer is counted",
              offer.address.View());
      return;
    }
    Require(registry_.ExcludedNodes() == excluded_, "only excluded offers are counted as such",
            offer.address.View());
    NoteKinds(offer);

    const std::int32_t added = registry_.EntryCount() - count_before;
    if (consistent_) {
      const auto place = std::lower_bound(model_.begin(), model_.end(), offer, Less);
      const bool found = place != model_.end() && !Less(offer, *place);
      if (!found) model_.insert(place, offer);
      Require(added == (found ? 0 : 1), "an offer is held unless an equal node is held",
              offer.address.View());
      if (model_.size() <= kCompareEveryOfferUpTo) CompareWithModel();
    } else {
      Require(added == 0 || added == 1, "an offer adds at most one entry", offer.address.View());
      if (static_cast<std::size_t>(registry_.EntryCount()) > kCompareEveryOfferUpTo) return;
      bool met_equal = false;
      bool holds_offer = false;
      for (const Held& entry : HeldEntries()) {
        met_equal |= CompareNodes(entry.domain, entry.address, offer.domain, offer.address) == 0;
        holds_offer |= Same(entry, offer);
      }
      Require(added == 1 ? holds_offer : met_equal,
              "an offer is either held or dropped for an equal entry", offer.address.View());
    }
  }

  void CompareWithModel() {
    if (!consistent_) return;
    const std::vector<Held> held = HeldEntries();
    bool equal = held.size() == model_.size();
    for (std::size_t i = 0; equal && i < held.size(); ++i)
      equal = Same(held[i], model_[i]);
    Require(equal, "the registry holds the first offer of every node, in CompareNodes order");
  }

  void Finish() {
    CompareWithModel();
    Require(registry_.TotalNodes() == offers_, "every offer is counted");
    Require(registry_.EntryCount() + registry_.ExcludedNodes() <= registry_.TotalNodes(),
            "held, excluded and duplicate offers add up to the total");
    registry_.Release();
    Require(registry_.ExcludedNodes() == excluded_, "the counters stay readable after the release");
  }

 private:
  static bool Less(const Held& a, const Held& b) {
    return CompareNodes(a.domain, a.address, b.domain, b.address) < 0;
  }

  void NoteKinds(const Held& offer) {
    std::array<bool, 8>& seen = kinds_by_domain_[offer.domain.ToString()];
    const std::array<PartKind, 4> kinds = PartKinds(offer.address);
    for (int i = 0; i < 4; ++i) {
      if (kinds[i] == PartKind::kNumber) seen[2 * i] = true;
      if (kinds[i] == PartKind::kText) seen[2 * i + 1] = true;
      if (seen[2 * i] && seen[2 * i + 1]) consistent_ = false;
    }
  }

  std::vector<Held> HeldEntries() const {
    std::vector<Held> entries;
    registry_.Walk([&](const vantrope::NodeEntry& entry) {
      entries.push_back(
          {entry.Domain.ToStr255(), entry.Address.ToStr255(), entry.Hostname.ToStr255()});
    });
    return entries;
  }

  vantrope::NodeRegistry registry_;
  const std::vector<std::string>& patterns_;
  std::vector<Held> model_;  // in CompareNodes order, first offers only
  // Per domain, per part: a number seen (even index), a text that is no number seen (odd).
  std::map<std::string, std::array<bool, 8>> kinds_by_domain_;
  bool consistent_ = true;
  std::int32_t offers_ = 0;
  std::int32_t excluded_ = 0;
};

// A run of up to 8192 nodes or points of one net, in ascending, descending or scattered
// order: enough entries to cross whatever blocks the storage is made of.
void OfferRun(FuzzedDataProvider& input, RegistryRun& run) {
  const int count = 1 + input.ConsumeIntegral<std::uint16_t>() % 8192;
  const std::uint8_t order = input.ConsumeIntegral<std::uint8_t>();
  const Str255 domain = kDomains[order % 4];
  const std::string net = std::to_string(1 + (order >> 2) % 4) + ":" +
                          std::to_string(input.ConsumeIntegral<std::uint8_t>()) + "/";
  const bool points = order & 64;
  for (int i = 0; i < count; ++i) {
    int number = i;
    if (order & 16) number = count - 1 - i;
    if (order & 32) number = static_cast<int>((static_cast<long>(i) * 7919) % count);
    const std::string address =
        points ? net + "5." + std::to_string(number) : net + std::to_string(number);
    run.Offer({domain, Str255::FromView(address), "run.example"});
  }
  run.CompareWithModel();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  vantrope::ExcludeList excludes;
  std::vector<std::string> patterns;
  const int pattern_count = input.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < pattern_count; ++i) {
    patterns.push_back(Str255::FromView(TakeAddress(input, true)).ToString());
    excludes.Append(Str255::FromView(patterns.back()));
  }

  RegistryRun run(excludes, patterns);
  while (input.remaining_bytes() > 0) {
    const std::uint8_t choice = input.ConsumeIntegral<std::uint8_t>();
    if (choice >= 248) {
      OfferRun(input, run);
      continue;
    }
    run.Offer({kDomains[choice % 4], Str255::FromView(TakeAddress(input, false)),
               Str255::FromView(input.ConsumeRandomLengthString(20))});
  }
  run.Finish();
  return 0;
}
