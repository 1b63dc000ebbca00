// FurtherHosts: the hosts of a node after its first one, for a template that lists every
// host for the mailer to try in turn (FTS-5001 lets a node give several: IBN:host1,
// IBN:host2, or INA:host1,INA:host2,IBN). Only for a line the host extractor took; it
// never changes whether a node is taken or what its first host is.
#ifndef VANTROPE_LISTS_FURTHER_HOSTS_H_
#define VANTROPE_LISTS_FURTHER_HOSTS_H_

#include <string_view>

#include "lists/flag_marks.h"
#include "text/str255.h"

namespace vantrope {

// The further hosts of the flags text flags, whose first host is first_host, joined by
// ";" (empty when there are none): first the value of every flag that begins with "IBN:"
// and gives a host, then, for each flag "IBN" or "IBN:port" in turn, the value of every
// flag that begins with "INA:" and is a host name, with ":" and that port when there is
// one. A host equal to one already taken (or to the first) is passed over. When
// last_flag_cut, the line was cut at 255 bytes and its last flag may end in the middle of
// a name, so it gives nothing. Hosts are taken from the front while the text fits in 255
// bytes; one that does not fit ends it.
Str255 FurtherHosts(std::string_view flags, std::string_view first_host, bool last_flag_cut);
// The same with the marks of the flags made already.
Str255 FurtherHosts(const FlagMarks& marks, std::string_view first_host, bool last_flag_cut);

}  // namespace vantrope

#endif  // VANTROPE_LISTS_FURTHER_HOSTS_H_
