/*
 * Adds up the registry's node counts by domain, checks the merged domains against the binkd
 * configuration and prints a warning line for those that fail. The walk fills a local list before
 * anything is printed, because several registry domains can fold into one entry and the number
 * shown has to be the full sum. The node file check at the end is independent of this and runs
 * whether or not FORMAT names domains.
 */
#include "nodefile/binkd_check.h"

#include <cstdint>
#include <string>
#include <vector>

#include "config/binkd_address.h"
#include "text/text_utils.h"

namespace vantrope {
namespace {

struct WrittenDomain {
  std::string name;  // as first written
  std::int64_t nodes = 0;
};

void WriteView(Console& console, std::string_view text) {
  console.WriteBytes(text.data(), static_cast<long>(text.size()));
}

void WriteCount(Console& console, std::int64_t count) {
  WriteView(console, std::to_string(count));
}

}  // namespace

bool FormatNamesDomain(const Str255& format) {
  return Find("%DOMAIN%", UpcaseText(format)) != 0;
}

void ReportBinkdCheck(const Settings& settings, const BinkdConfiguration& binkd,
                      const NodeRegistry& registry, Console& console) {
  if (FormatNamesDomain(settings.FORMAT)) {
    std::vector<WrittenDomain> written;
    registry.WalkDomains([&](const OwnedText& domain, std::int32_t count) {
      // A later spelling only adds to the count of the first: "Fido" with 3 nodes, then "FIDO"
      // with 2, leaves one entry "Fido" with 5.
      for (WrittenDomain& known : written) {
        if (SameBinkdDomain(known.name, domain.View())) {
          known.nodes += count;
          return;
        }
      }
      written.push_back(WrittenDomain{std::string(domain.View()), count});
    });
    for (const WrittenDomain& domain : written) {
      // Readability is tested first, so a domain draws at most one of the two warnings.
      if (!IsBinkdDomainName(domain.name)) {
        console.WriteText("? binkd cannot read domain \"");
        WriteView(console, domain.name);
        console.WriteText("\": ");
      } else if (!binkd.KnowsDomain(domain.name)) {
        console.WriteText("? no \"domain ");
        WriteView(console, domain.name);
        console.WriteText("\" line in binkd configuration: ");
      } else {
        continue;
      }
      WriteCount(console, domain.nodes);
      console.WriteText(" nodes");
      console.EndLine();
    }
  }
  if (!settings.NODEFILE.Empty() && !binkd.IncludesNodeFile()) {
    console.WriteText("? binkd configuration does not include the node file: \"");
    console.WriteText(settings.NODEFILE);
    console.WriteByte('"');
    console.EndLine();
  }
}

}  // namespace vantrope
