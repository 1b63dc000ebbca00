#include "platform/replacement_choice.h"

namespace vantrope::platform {

ReplacementWay ChooseReplacementWay(const ExistingFile& file) {
  // A file that standard output writes to would lose the report at a rename, and have it
  // overwritten by an in-place write from its start.
  if (file.standard_output) return ReplacementWay::kStandardOutput;
  if (!file.exists) return ReplacementWay::kRename;
  if (!file.regular) return ReplacementWay::kInPlace;
  if (!file.writable) return ReplacementWay::kRefused;
  // A rename would leave the other names with the old lines.
  if (file.links > 1) return ReplacementWay::kInPlace;
  return ReplacementWay::kRename;
}

bool CanStandIn(const TakenOver& taken) {
  return taken.owner_and_group && taken.access_list && taken.permission_bits &&
         taken.extended_attributes;
}

AfterRenameFailure ChooseAfterRenameFailure(RenameFailure failure) {
  switch (failure) {
    case RenameFailure::kNotPermitted:
    case RenameFailure::kBusy:
    case RenameFailure::kCrossDevice:
      return AfterRenameFailure::kCopyInPlace;
    case RenameFailure::kOther:
      break;
  }
  return AfterRenameFailure::kFail;
}

}  // namespace vantrope::platform
