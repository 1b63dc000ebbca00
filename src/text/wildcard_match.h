// WildcardMatch: anchored matching of a whole text against a pattern in which "*" stands
// for any run of bytes (also the empty run) and "?" for exactly one byte. Every other
// byte matches only itself, letter case included. An empty pattern matches only the empty
// text. Runs in time bounded by the product of the two lengths, with no heap and no
// recursion, whatever the number of "*".
#ifndef VANTROPE_TEXT_WILDCARD_MATCH_H_
#define VANTROPE_TEXT_WILDCARD_MATCH_H_

#include "text/str255.h"

namespace vantrope {

bool WildcardMatch(const Str255& text, const Str255& pattern);

}  // namespace vantrope

#endif  // VANTROPE_TEXT_WILDCARD_MATCH_H_
