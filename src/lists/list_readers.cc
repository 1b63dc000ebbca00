#include "lists/list_readers.h"

namespace vantrope {

void NodelistReader(const Str255&, const Str255&, const Str255&, ListContext&) {}
void PointlistReader(const Str255&, const Str255&, ListContext&) {}

}  // namespace vantrope
