/*
 * Reads a binkd configuration and its include files, then answers whether a node line there
 * defines a given address. Domain, address and node lines are taken in file order, each resolved
 * against what was declared before it. Read ends by sorting the collected nodes, which the binary
 * searches in DefinesNode need, so it has to run first. The node file itself is not read when an
 * include line names it: the first such place is kept in at_include_, and later questions see the
 * domains and addresses as they stood there.
 */
#include "config/binkd_config.h"

#include <algorithm>

#include "config/binkd_address.h"
#include "config/binkd_words.h"
#include "platform/platform.h"
#include "text/address_number.h"

namespace vantrope {
namespace {

// binkd reads its file and this many levels of include files below it.
constexpr int kMostIncludeLevels = 8;

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& byte : lower) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return lower;
}

// Gives each part its own 16 bits, so different addresses never share a key: 2:5020/1.7 becomes
// 0x0002139C00010007. The parts are widened before the shift because an int may be too narrow for
// it.
std::uint64_t AddressKey(std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                         std::uint16_t point) {
  return std::uint64_t{zone} << 48 | std::uint64_t{net} << 32 | std::uint64_t{node} << 16 | point;
}

// The whole file, or false when it cannot be opened. A read that fails part way gives
// what came before, as binkd's own reading would.
bool ReadWholeFile(const std::string& name, std::string* text) {
  // The empty name would be standard input, and a longer one cannot be opened as written.
  if (name.empty() || name.size() > 255) return false;
  platform::Platform& system = platform::CurrentPlatform();
  platform::FileHandle handle;
  if (!system.OpenForReading(Str255::FromView(name), &handle)) return false;
  char buffer[16384];
  while (true) {
    const std::int64_t count = system.ReadBytes(handle, buffer, sizeof buffer);
    if (count <= 0) break;
    text->append(buffer, static_cast<std::size_t>(count));
  }
  system.CloseFile(handle);
  return true;
}

void WarnCannotOpen(const std::string& path, Console& console) {
  console.WriteText("? cannot open binkd configuration: \"");
  console.WriteBytes(path.data(), static_cast<long>(path.size()));
  console.WriteByte('"');
  console.EndLine();
}

}  // namespace

bool BinkdConfiguration::Read(const Str255& path, const Str255& node_file, bool with_domain,
                              Console& console) {
  // Both are set before reading starts, since Include compares names with node_file_ on the way.
  node_file_ = node_file;
  with_domain_ = with_domain;
  const std::string name(path.View());
  // Only the top file decides the result; an include file that cannot be opened gives a warning
  // and reading goes on.
  if (!ReadFile(name, 0, console)) {
    WarnCannotOpen(name, console);
    return false;
  }
  // std::unique drops only neighbouring duplicates, so the sort comes first; DefinesNode relies on
  // the same order.
  std::sort(defined_.begin(), defined_.end());
  defined_.erase(std::unique(defined_.begin(), defined_.end()), defined_.end());
  // The keys alone, without domains, let DefinesNode turn down most addresses before it resolves a
  // domain. One address in two domains leaves its key here twice, which the search allows.
  for (const auto& [domain, key] : defined_)
    defined_keys_.push_back(key);
  std::sort(defined_keys_.begin(), defined_keys_.end());
  return true;
}

bool BinkdConfiguration::ReadFile(const std::string& path, int depth, Console& console) {
  std::string text;
  // The text is complete and the file closed before a line is acted on, so nested includes hold no
  // file open.
  if (!ReadWholeFile(path, &text)) return false;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // The newline stays with its line; a last line without one takes all that is left.
    const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
    std::string_view line = rest.substr(0, length);
    rest.remove_prefix(length);
    // A line is a C string to binkd: a zero byte ends it.
    line = line.substr(0, line.find('\0'));
    ReadLine(line, depth, console);
  }
  return true;
}

void BinkdConfiguration::ReadLine(std::string_view line, int depth, Console& console) {
  const EnvironmentLookup lookup = [](const std::string& name) {
    return platform::CurrentPlatform().EnvironmentVariable(name);
  };
  const std::vector<std::string> words = SplitBinkdWords(line, lookup);
  if (words.empty()) return;
  const std::string keyword = LowerAscii(words[0]);
  if (keyword == "include") {
    // Exactly one name; binkd takes no other count.
    if (words.size() == 2) Include(words[1], depth, console);
  } else if (keyword == "domain") {
    DeclareDomain(words);
  } else if (keyword == "address") {
    for (std::size_t i = 1; i < words.size(); ++i)
      DeclareAddress(words[i]);
  } else if (keyword == "node") {
    DefineNode(words);
  }
}

void BinkdConfiguration::Include(const std::string& name, int depth, Console& console) {
  // The top file has depth 0, so files at depth 8 are still read but their own includes are not.
  // This also ends a file that includes itself.
  if (depth >= kMostIncludeLevels) {
    WarnCannotOpen(name, console);
    return;
  }
  if (IsNodeFile(name)) {
    includes_node_file_ = true;
    // A second include of the node file does not move the mark.
    if (!at_include_) at_include_ = Now();
    return;
  }
  if (!ReadFile(name, depth + 1, console)) WarnCannotOpen(name, console);
}

bool BinkdConfiguration::IsNodeFile(const std::string& name) const {
  if (node_file_.Empty() || name.empty()) return false;
  if (name.size() <= 255) {
    platform::Platform& system = platform::CurrentPlatform();
    platform::FileIdentity included;
    platform::FileIdentity node_file;
    // Two different paths to one file count as the same; the names are compared byte for byte only
    // when either file cannot be identified or the name is too long for a Str255.
    if (system.IdentifyFile(Str255::FromView(name), &included) &&
        system.IdentifyFile(node_file_, &node_file)) {
      return included == node_file;
    }
  }
  return name == node_file_.View();
}

void BinkdConfiguration::DeclareDomain(const std::vector<std::string>& words) {
  if (words.size() < 2) return;
  Domain domain;
  domain.name = words[1];
  if (words.size() >= 3 && LowerAscii(words[2]) == "alias-for") {
    // Stands for a domain or alias declared above; otherwise the line counts for nothing.
    if (words.size() < 4) return;
    const Domain* other = FindDomain(words[3], Now());
    if (other == nullptr) return;
    // Kept as an index because push_back may move the elements. FindDomain has already followed
    // any alias, so alias_of refers to a real domain and one step is enough later.
    domain.alias_of = static_cast<std::size_t>(other - domains_.data());
  } else if (words.size() >= 4) {
    std::uint16_t zone = 0;
    // A word that is no number leaves the zone unset, but the domain is still declared.
    if (ParseAddressNumber(words[3], &zone)) domain.zone = zone;
  }
  domains_.push_back(std::move(domain));
}

void BinkdConfiguration::DeclareAddress(const std::string& word) {
  BinkdAddressWord parts;
  // A word that parses with a zone also has a net and a node, so both can be dereferenced below.
  if (!ParseBinkdAddress(word, &parts) || !parts.zone) return;
  std::string domain;
  if (!parts.domain.empty()) {
    const Domain* known = FindDomain(parts.domain, Now());
    domain = known != nullptr ? known->name : parts.domain;
  } else {
    const std::optional<std::string> found = DomainOfZone(*parts.zone, Now());
    if (!found) return;  // binkd wants a domain line first
    domain = *found;
  }
  addresses_.push_back(Address{*parts.zone, *parts.net, *parts.node, parts.point, domain});
}

void BinkdConfiguration::DefineNode(const std::vector<std::string>& words) {
  // Short forms take their missing parts from the first address.
  if (addresses_.empty()) return;
  std::vector<const std::string*> fields;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" is a field, not an option: it can stand in the host's place.
    if (word.size() > 1 && word[0] == '-') {
      const std::string option = LowerAscii(word);
      // Skipping the value keeps it out of the fields: "node -bw 10 2:5020/1 host" gives 2:5020/1
      // and host.
      if (option == "-pipe" || option == "-bw") ++i;  // and its value
      continue;
    }
    fields.push_back(&word);
  }
  // Only a host makes the sysop's line stand against the node file's.
  if (fields.size() < 2 || fields[1]->empty() || *fields[1] == "-") return;
  BinkdAddressWord parts;
  if (!ParseBinkdAddress(*fields[0], &parts)) return;
  const Address& first = addresses_.front();
  // With 2:5020/1 as the first address, "/7" means 2:5020/7. The point is not filled in.
  const std::uint16_t zone = parts.zone.value_or(first.zone);
  const std::uint16_t net = parts.net.value_or(first.net);
  const std::uint16_t node = parts.node.value_or(first.node);
  std::string domain;
  if (!parts.domain.empty()) {
    const Domain* known = FindDomain(parts.domain, Now());
    domain = known != nullptr ? known->name : parts.domain;
  } else {
    domain = DomainOfZone(zone, Now()).value_or(std::string());
  }
  // The domain is folded here and again in DefinesNode, so the pairs can be compared exactly.
  defined_.emplace_back(LowerAscii(domain), AddressKey(zone, net, node, parts.point));
}

// The first match in order of declaration wins, and an alias gives the domain it stands for. The
// pointer goes into domains_ and lasts only until the next domain is added.
const BinkdConfiguration::Domain* BinkdConfiguration::FindDomain(std::string_view name,
                                                                 const Extent& extent) const {
  for (std::size_t i = 0; i < extent.domains; ++i) {
    const Domain& domain = domains_[i];
    if (!SameBinkdDomain(domain.name, name)) continue;
    return domain.alias_of ? &domains_[*domain.alias_of] : &domain;
  }
  return nullptr;
}

// Tries a domain declared with the zone, then the first address in that zone, then the first
// address of all, then the first domain. With 2:5020/1@fidonet as the only declaration, zone 21
// also gets fidonet.
std::optional<std::string> BinkdConfiguration::DomainOfZone(std::uint16_t zone,
                                                            const Extent& extent) const {
  for (std::size_t i = 0; i < extent.domains; ++i) {
    if (!domains_[i].alias_of && domains_[i].zone == zone) return domains_[i].name;
  }
  for (std::size_t i = 0; i < extent.addresses; ++i) {
    if (addresses_[i].zone == zone) return addresses_[i].domain;
  }
  if (extent.addresses > 0) return addresses_[0].domain;
  // The first entry is never an alias, since an alias needs a domain declared before it.
  if (extent.domains > 0) return domains_[0].name;
  return std::nullopt;
}

bool BinkdConfiguration::DefinesNode(std::string_view list_domain, std::uint16_t zone,
                                     std::uint16_t net, std::uint16_t node,
                                     std::uint16_t point) const {
  const std::uint64_t key = AddressKey(zone, net, node, point);
  if (!std::binary_search(defined_keys_.begin(), defined_keys_.end(), key)) return false;
  const Extent extent = at_include_.value_or(Now());
  std::string domain;
  // With domains in use the list's own domain counts, through its alias if it has one; otherwise
  // the zone alone chooses the domain and list_domain is ignored.
  if (with_domain_) {
    const Domain* known = FindDomain(list_domain, extent);
    domain = known != nullptr ? known->name : std::string(list_domain);
  } else {
    const std::optional<std::string> found = DomainOfZone(zone, extent);
    // Happens when the node file is included before any domain or address has been declared.
    if (!found) return false;
    domain = *found;
  }
  return std::binary_search(defined_.begin(), defined_.end(),
                            std::make_pair(LowerAscii(domain), key));
}

bool BinkdConfiguration::KnowsDomain(std::string_view domain) const {
  const std::size_t aliases_counted = at_include_.value_or(Now()).domains;
  for (std::size_t i = 0; i < domains_.size(); ++i) {
    // A real domain counts wherever it is declared, an alias only when it comes before the node
    // file's include.
    if ((!domains_[i].alias_of || i < aliases_counted) &&
        SameBinkdDomain(domains_[i].name, domain)) {
      return true;
    }
  }
  return false;
}

}  // namespace vantrope
