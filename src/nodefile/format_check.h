// The check of the FORMAT template made once the configuration is read: a template that
// can only give useless lines (no address in it, or a placeholder misspelt and so written
// as it stands) draws a warning, so that a node file telling the mailer nothing does not
// pass for a good run. The template itself is used as it is.
#ifndef VANTROPE_NODEFILE_FORMAT_CHECK_H_
#define VANTROPE_NODEFILE_FORMAT_CHECK_H_

#include "io/console.h"
#include "text/str255.h"

namespace vantrope {

// Prints "? FORMAT holds no %address%: every line of the node file is the same" when
// format lacks "%address%" (any letter case), then "? unknown placeholder in FORMAT: "
// with the quoted text for every other "%letters%" in it that is no known placeholder,
// left to right, each distinct text once.
void WarnAboutFormat(const Str255& format, Console& console);

}  // namespace vantrope

#endif  // VANTROPE_NODEFILE_FORMAT_CHECK_H_
