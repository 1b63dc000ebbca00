// How a file that is replaced whole gets its new contents: by renaming a temporary file
// over it, which is only right when that new file can be for every reader what the old one
// was (the same owner, group, bits, ACL and extended attributes, no other name that would keep the
// old lines, not the stream the run's report goes to); else written in place. Free of system calls,
// so that the platform implementations share one set of rules and each reason is tested.
#ifndef VANTROPE_PLATFORM_REPLACEMENT_CHOICE_H_
#define VANTROPE_PLATFORM_REPLACEMENT_CHOICE_H_

#include <cstdint>

namespace vantrope::platform {

// What the name leads to, its symbolic links followed.
struct ExistingFile {
  bool exists = false;           // false: nothing there yet, a new file is made
  bool regular = false;          // a regular file (not a device, FIFO, socket, folder)
  bool standard_output = false;  // the very file standard output writes to
  std::uint64_t links = 1;       // its number of names (hard links)
  bool writable = true;          // the run may write it
};

enum class ReplacementWay {
  kRename,          // a temporary file beside it, renamed over it when complete
  kInPlace,         // the file itself is emptied and written
  kStandardOutput,  // written through standard output, after the report written there
  kRefused,         // a file the run may not write: nothing is created
};

ReplacementWay ChooseReplacementWay(const ExistingFile& file);

// What the temporary file could be given of the old file's.
struct TakenOver {
  bool owner_and_group = false;
  bool access_list = false;  // its POSIX ACL, or none where the old file has none
  bool permission_bits = false;
  bool extended_attributes = false;  // every other extended attribute it has
};

// True when the temporary file may take the old one's place; else the file is written in
// place.
bool CanStandIn(const TakenOver& taken);

// Why a rename of the complete temporary file over the old one failed.
enum class RenameFailure {
  kNotPermitted,  // EPERM: a sticky folder that lets the run write the file, not replace it
  kBusy,          // EBUSY: the file is a mount point (a single file bind-mounted)
  kCrossDevice,   // EXDEV: the name and the temporary file lie on different mounts
  kOther,         // anything else: the run fails, the old file stays
};

enum class AfterRenameFailure {
  kCopyInPlace,  // the temporary file's bytes are copied into the file, then it is removed
  kFail,
};

AfterRenameFailure ChooseAfterRenameFailure(RenameFailure failure);

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_REPLACEMENT_CHOICE_H_
