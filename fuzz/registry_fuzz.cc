// Fuzz target: exclusion patterns, then a sequence of offers, for the NodeRegistry. A
// plain model (a vector kept in CompareNodes order by linear search) says what the
// registry must hold. While every address part is a number in all addresses of a domain
// or in none, the order is consistent and the registry must equal the model after every
// offer; after that, each offer must still add at most one entry, drop only an offer
// equal to a held entry, and the counters must add up.
#include <fuzzer/FuzzedDataProvider.h>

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

std::vector<Held> HeldEntries(const vantrope::NodeRegistry& registry) {
  std::vector<Held> entries;
  registry.Walk([&](const vantrope::NodeEntry& entry) {
    entries.push_back(
        {entry.Domain.ToStr255(), entry.Address.ToStr255(), entry.Hostname.ToStr255()});
  });
  return entries;
}

// Which address parts (zone, net, node, point) are numbers.
std::array<bool, 4> NumberParts(const Str255& address) {
  const vantrope::AddressParts parts = vantrope::SplitAddress(address);
  return {vantrope::ParseInteger(parts.zone).Ok(), vantrope::ParseInteger(parts.net).Ok(),
          vantrope::ParseInteger(parts.node).Ok(), vantrope::ParseInteger(parts.point).Ok()};
}

bool Same(const Held& a, const Held& b) {
  return a.domain == b.domain && a.address == b.address && a.host == b.host;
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

  vantrope::NodeRegistry registry(excludes);
  std::vector<Held> model;
  std::map<std::string, std::array<bool, 4>> number_parts_by_domain;
  bool consistent = true;
  std::int32_t offers = 0;
  std::int32_t excluded = 0;
  while (input.remaining_bytes() > 0) {
    const std::uint8_t domain_choice = input.ConsumeIntegral<std::uint8_t>();
    const Held offer{kDomains[domain_choice % 4], Str255::FromView(TakeAddress(input, false)),
                     Str255::FromView(input.ConsumeRandomLengthString(20))};
    const std::int32_t count_before = registry.EntryCount();
    registry.OfferNode(offer.address, offer.domain, offer.host);
    registry.AddToTotalNodes(1);
    ++offers;

    if (IsExcluded(patterns, offer.address.ToString())) {
      ++excluded;
      Require(registry.EntryCount() == count_before, "an excluded offer adds nothing",
              offer.address.View());
      Require(registry.ExcludedNodes() == excluded, "every excluded offer is counted",
              offer.address.View());
      continue;
    }
    Require(registry.ExcludedNodes() == excluded, "only excluded offers are counted as such",
            offer.address.View());

    const auto [known, inserted] =
        number_parts_by_domain.emplace(offer.domain.ToString(), NumberParts(offer.address));
    if (!inserted && known->second != NumberParts(offer.address)) consistent = false;

    const std::vector<Held> held = HeldEntries(registry);
    if (consistent) {
      std::size_t place = 0;
      bool found = false;
      for (; place < model.size(); ++place) {
        const int c =
            CompareNodes(model[place].domain, model[place].address, offer.domain, offer.address);
        if (c == 0) found = true;
        if (c >= 0) break;
      }
      if (!found) model.insert(model.begin() + static_cast<std::ptrdiff_t>(place), offer);
      bool equal = held.size() == model.size();
      for (std::size_t i = 0; equal && i < held.size(); ++i)
        equal = Same(held[i], model[i]);
      Require(equal, "the registry holds the first offer of every node, in CompareNodes order",
              offer.address.View());
    } else {
      const std::int32_t added = registry.EntryCount() - count_before;
      Require(added == 0 || added == 1, "an offer adds at most one entry", offer.address.View());
      bool met_equal = false;
      bool holds_offer = false;
      for (const Held& entry : held) {
        met_equal |= CompareNodes(entry.domain, entry.address, offer.domain, offer.address) == 0;
        holds_offer |= Same(entry, offer);
      }
      Require(added == 1 ? holds_offer : met_equal,
              "an offer is either held or dropped for an equal entry", offer.address.View());
    }
  }
  Require(registry.TotalNodes() == offers, "every offer is counted");
  Require(registry.EntryCount() + registry.ExcludedNodes() <= registry.TotalNodes(),
          "held, excluded and duplicate offers add up to the total");
  registry.Release();
  Require(registry.ExcludedNodes() == excluded, "the counters stay readable after the release");
  return 0;
}
