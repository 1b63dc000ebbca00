// The nodelist and pointlist readers. Each resolves its file, prints its progress line,
// reads the list in one pass and offers every node or point that has a host to the
// registry, which counts the offers in its RunTotals.
// Only addresses whose parts are all address numbers (text/address_number.h), points
// not 0, are offered, each part in its plain form; every other line is passed over.
#ifndef VANTROPE_LISTS_LIST_READERS_H_
#define VANTROPE_LISTS_LIST_READERS_H_

#include "lists/list_frame.h"
#include "text/str255.h"

namespace vantrope {

// Each returns ReadList's result: false when the list was neither found, opened nor
// unpacked, so that nothing of it was read.
bool NodelistReader(const Str255& file_name, const Str255& domain, const Str255& default_zone,
                    ListContext& context);
bool PointlistReader(const Str255& file_name, const Str255& domain, ListContext& context);

}  // namespace vantrope

#endif  // VANTROPE_LISTS_LIST_READERS_H_
