// The placeholders a FORMAT template may hold, in the order a node line replaces them: the
// line template builds lines from this list and the FORMAT check warns about any other
// "%letters%". A new placeholder goes here, with its value in node_line_template.
#ifndef VANTROPE_NODEFILE_NODE_PLACEHOLDERS_H_
#define VANTROPE_NODEFILE_NODE_PLACEHOLDERS_H_

#include <string_view>

namespace vantrope {

// Matched in any letter case.
constexpr std::string_view kNodePlaceholders[] = {"%address%", "%domain%", "%hostname%", "%hosts%"};

}  // namespace vantrope

#endif  // VANTROPE_NODEFILE_NODE_PLACEHOLDERS_H_
