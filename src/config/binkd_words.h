// The words of one line of binkd's configuration, split as binkd itself splits them, so
// that what vantrope reads from binkd.cfg is what the mailer reads there: blanks, tabs and
// CRs between words; double quotes around blanks that belong to a word; backslash escapes;
// %NAME% for an environment variable; a word that begins with "#" starts a comment.
#ifndef VANTROPE_CONFIG_BINKD_WORDS_H_
#define VANTROPE_CONFIG_BINKD_WORDS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrope {

// The value of the environment variable of that name (given in upper case), empty when
// it is not set.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;

// The words of line, which is what stands before and including its LF (a line holds no
// zero byte: the text after one is no part of it). Words may hold any byte.
std::vector<std::string> SplitBinkdWords(std::string_view line, const EnvironmentLookup& lookup);

}  // namespace vantrope

#endif  // VANTROPE_CONFIG_BINKD_WORDS_H_
