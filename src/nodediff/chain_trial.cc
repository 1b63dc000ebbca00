#include "nodediff/chain_trial.h"

#include <memory>
#include <utility>

namespace vantrope {

std::vector<DiffOutcome> TryNodediffChain(const ListFile& list,
                                          const std::vector<const ListFile*>& diffs) {
  std::unique_ptr<NodediffSource> text;
  std::vector<NodediffSource*> stages;
  for (const ListFile* diff : diffs) {
    text = text ? std::make_unique<NodediffSource>(std::move(text), diff->Read())
                : std::make_unique<NodediffSource>(list.Read(), diff->Read());
    stages.push_back(text.get());
  }
  // From the last diff down: a diff that breaks stops reading the text below it, which is
  // then read on to its end by the one that breaks, and so on down to the list, so that
  // each diff's outcome is known and the list's failure is told from a diff's.
  for (auto stage = stages.rbegin(); stage != stages.rend(); ++stage)
    (*stage)->ReadToEnd();
  if (text) text->Close();
  std::vector<DiffOutcome> outcomes;
  outcomes.reserve(stages.size());
  for (const NodediffSource* stage : stages)
    outcomes.push_back({stage->Outcome(), stage->NewFirstLine()});
  return outcomes;
}

}  // namespace vantrope
