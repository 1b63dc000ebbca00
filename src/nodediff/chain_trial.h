// One trial of a whole chain of nodediffs: the list read through each diff in turn, every
// text to its end, in one pass, putting the result nowhere; then what each diff made of
// the list the diffs before it gave.
#ifndef VANTROPE_NODEDIFF_CHAIN_TRIAL_H_
#define VANTROPE_NODEDIFF_CHAIN_TRIAL_H_

#include <vector>

#include "archive/list_file_source.h"
#include "nodediff/line_fingerprint.h"
#include "nodediff/nodediff_source.h"

namespace vantrope {

struct DiffOutcome {
  NodediffSource::Verdict verdict;
  LineFingerprint new_first_line;  // once it applied
};

// One outcome for each of diffs, in their order. An outcome tells of its diff only while
// every diff before it applied: the first that did not is the one that failed (its
// kListUnreadable, the list's or that of a diff before it). The files stay open.
std::vector<DiffOutcome> TryNodediffChain(const ListFile& list,
                                          const std::vector<const ListFile*>& diffs);

}  // namespace vantrope

#endif  // VANTROPE_NODEDIFF_CHAIN_TRIAL_H_
