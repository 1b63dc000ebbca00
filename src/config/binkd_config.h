// What vantrope learns from binkd's configuration (BINKDCFG), read as binkd reads it,
// with its include files: the domains binkd knows, the nodes its own node lines give a
// host (the node file's lines for them would replace the sysop's host, so they are left
// out of it), and whether the node file is included at all.
#ifndef VANTROPE_CONFIG_BINKD_CONFIG_H_
#define VANTROPE_CONFIG_BINKD_CONFIG_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/console.h"
#include "text/str255.h"

namespace vantrope {

class BinkdConfiguration {
 public:
  // Reads the file at path and the files it includes, in file order. node_file (NODEFILE)
  // is never read: an include of it only marks it included. with_domain tells whether the
  // node file's lines name their nodes' domains (FORMAT holds "%domain%"). Prints
  // "? cannot open binkd configuration: " with the quoted path for each file that cannot
  // be opened and each include nested too deep. False when the file at path itself cannot
  // be opened: nothing was learnt then.
  bool Read(const Str255& path, const Str255& node_file, bool with_domain, Console& console);

  bool IncludesNodeFile() const { return includes_node_file_; }
  // Whether the node file's line for this node of a list of list_domain would stand for a
  // node that binkd.cfg itself gives a host.
  bool DefinesNode(std::string_view list_domain, std::uint16_t zone, std::uint16_t net,
                   std::uint16_t node, std::uint16_t point) const;
  // Whether a domain line names domain anywhere, or an alias line above the node file's
  // include (letter case aside).
  bool KnowsDomain(std::string_view domain) const;

  // One address, its domain as binkd resolved it.
  struct Address {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::uint16_t point = 0;
    std::string domain;
  };
  struct Domain {
    std::string name;
    std::optional<std::uint16_t> zone;    // none for an alias, or a zone that is no number
    std::optional<std::size_t> alias_of;  // the index of the domain an alias stands for
  };

 private:
  // Where the lines read so far end: the domains and addresses declared up to a point.
  struct Extent {
    std::size_t domains = 0;
    std::size_t addresses = 0;
  };

  bool ReadFile(const std::string& path, int depth, Console& console);
  void ReadLine(std::string_view line, int depth, Console& console);
  void Include(const std::string& name, int depth, Console& console);
  bool IsNodeFile(const std::string& name) const;
  void DeclareDomain(const std::vector<std::string>& words);
  void DeclareAddress(const std::string& word);
  void DefineNode(const std::vector<std::string>& words);
  // The declared domain that name resolves to within extent: an alias gives the domain it
  // stands for; none when name is not declared there.
  const Domain* FindDomain(std::string_view name, const Extent& extent) const;
  // The domain binkd takes for an address of zone that names none, from what extent holds;
  // none before the first domain line.
  std::optional<std::string> DomainOfZone(std::uint16_t zone, const Extent& extent) const;
  Extent Now() const { return Extent{domains_.size(), addresses_.size()}; }

  Str255 node_file_;
  bool with_domain_ = false;
  bool includes_node_file_ = false;
  std::optional<Extent> at_include_;  // where the node file is first included
  std::vector<Domain> domains_;       // in file order, aliases among them
  std::vector<Address> addresses_;    // the address words, in file order
  // The nodes binkd.cfg gives a host: domain in lower case and the address as one number.
  std::vector<std::pair<std::string, std::uint64_t>> defined_;
  std::vector<std::uint64_t> defined_keys_;  // their addresses alone, for a quick answer
};

}  // namespace vantrope

#endif  // VANTROPE_CONFIG_BINKD_CONFIG_H_
