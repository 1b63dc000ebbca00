// Placeholder until the full host rules land: takes an "IBN:" host only.
#include "lists/host_extractor.h"

namespace vantrope {

bool HostExtractor::Extract(const Str255& line, bool, bool, Str255* host) const {
  const Str255 flags = ExtractField(line, 7, ',', false);
  const int at = Find("IBN:", flags);
  if (at == 0) return false;
  *host = ExtractField(SubText(flags, at + 4, 255), 0, ',', true);
  return !host->Empty();
}

}  // namespace vantrope
