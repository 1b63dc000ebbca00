// Fuzz target: one list line and the switches (the input's first byte) for the
// HostExtractor. A host it hands out is always safe to write into the node file, a line
// without "IBN" in its flags is always left out, and switching further sources on never
// turns a taken line into one left out. The further hosts of a taken line are safe in the
// same way, each on its own between the ";" that join them, none twice and none the first.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "fuzz_support.h"
#include "lists/further_hosts.h"
#include "lists/host_extractor.h"
#include "lists/list_line.h"
#include "text/str255.h"

namespace {

using vantrope::HostExtractor;
using vantrope::Str255;
using vantrope::fuzz::Require;

// Everything after the seventh comma.
std::string_view FlagsText(std::string_view line) {
  std::size_t at = 0;
  for (int comma = 0; comma < 7; ++comma) {
    at = line.find(',', at);
    if (at == std::string_view::npos) return {};
    ++at;
  }
  return line.substr(at);
}

bool Extract(const Str255& line, bool phone, bool ip_flag, bool system_name, bool asterisk,
             Str255* host) {
  const vantrope::HostSources sources{phone, ip_flag, system_name, asterisk};
  return HostExtractor(sources).Extract(vantrope::ListLine(line.View()), host);
}

void RequireSafeFurtherHosts(std::string_view flags, const Str255& first_host, bool cut) {
  const Str255 further = vantrope::FurtherHosts(flags, first_host.View(), cut);
  Require(first_host.View().find(';') == std::string_view::npos, "a host holds no \";\"",
          first_host.View());
  std::set<std::string_view> seen = {first_host.View()};
  std::string_view rest = further.View();
  while (!further.Empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view host = rest.substr(0, end);
    vantrope::fuzz::RequireSafeHost(host, false);
    Require(host.find(';') == std::string_view::npos, "a further host holds no \";\"", host);
    Require(seen.insert(host).second, "a further host is no repeat", further.View());
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t switches = data[0];
  const bool phone = switches & 1;
  const bool ip_flag = switches & 2;
  const bool system_name = switches & 4;
  const bool asterisk = switches & 8;
  const Str255 line = Str255::FromBytes(data + 1, size - 1);

  const Str255 untouched = "\x01untouched";
  Str255 host = untouched;
  const bool taken = Extract(line, phone, ip_flag, system_name, asterisk, &host);
  if (!taken) {
    Require(host == untouched, "a line left out leaves the host output alone", host.View());
  } else {
    vantrope::fuzz::RequireSafeHost(host.View(), asterisk);
    Require(FlagsText(line.View()).find("IBN") != std::string_view::npos,
            "only a line whose flags mention IBN is taken", line.View());
    RequireSafeFurtherHosts(FlagsText(line.View()), host, (switches & 16) != 0);
  }

  Str255 again = untouched;
  Require(Extract(line, phone, ip_flag, system_name, asterisk, &again) == taken &&
              (!taken || again == host),
          "the extractor keeps no state between calls", line.View());

  Str255 with_every_source;
  const bool taken_with_every_source = Extract(line, true, true, true, true, &with_every_source);
  Require(!taken || taken_with_every_source,
          "switching further sources on never leaves out a line that was taken", line.View());
  if (taken_with_every_source) vantrope::fuzz::RequireSafeHost(with_every_source.View(), true);

  Str255 with_no_source;
  const bool taken_with_no_source = Extract(line, false, false, false, false, &with_no_source);
  Require(!taken_with_no_source || taken,
          "switching sources off never takes a line that was left out", line.View());
  if (taken_with_no_source) vantrope::fuzz::RequireSafeHost(with_no_source.View(), false);
  return 0;
}
