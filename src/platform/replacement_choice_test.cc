/*
 * Checks the rules of a file replacement as tables of facts and expected answers: which way to
 * take, whether the temporary file may stand in, and what follows a failed rename. The functions
 * under test take only structs and enums, so no file is created or touched. EXPECT_EQ lets the
 * remaining rows run after a mismatch, and the row's text tells which one failed.
 */
#include "platform/replacement_choice.h"

#include <gtest/gtest.h>

namespace vantrope::platform {
namespace {

// The rows also pin the order of the checks. Three names and no write access still give
// kStandardOutput, because that is asked first; two names and no write access give kRefused,
// because writable is asked before links.
TEST(ReplacementChoiceTest, ARenameOnlyWhereNoReaderWouldSeeTheDifference) {
  // Parameters follow the field order of ExistingFile: (true, true, false, 2, true) is an existing
  // regular file with two names that the run may write.
  const auto file = [](bool exists, bool regular, bool standard_output, std::uint64_t links,
                       bool writable) {
    ExistingFile facts;
    facts.exists = exists;
    facts.regular = regular;
    facts.standard_output = standard_output;
    facts.links = links;
    facts.writable = writable;
    return facts;
  };
  const struct {
    const char* what;
    ExistingFile file;
    ReplacementWay expected;
  } rows[] = {
      {"a new file", file(false, false, false, 1, true), ReplacementWay::kRename},
      {"a regular file with one name", file(true, true, false, 1, true), ReplacementWay::kRename},
      {"a hard-linked file", file(true, true, false, 2, true), ReplacementWay::kInPlace},
      {"the file standard output writes to", file(true, true, true, 1, true),
       ReplacementWay::kStandardOutput},
      {"standard output even when hard-linked and read-only", file(true, true, true, 3, false),
       ReplacementWay::kStandardOutput},
      {"a pipe, a device or a socket", file(true, false, false, 1, true), ReplacementWay::kInPlace},
      {"a read-only file", file(true, true, false, 1, false), ReplacementWay::kRefused},
      {"a read-only hard-linked file", file(true, true, false, 2, false), ReplacementWay::kRefused},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ChooseReplacementWay(row.file), row.expected) << row.what;
}

// After the first row, each row withholds one field of TakenOver in declaration order, so a
// condition dropped from CanStandIn makes a row fail. The braces are positional: reordering the
// fields would leave the row texts wrong while the test still passes.
TEST(ReplacementChoiceTest, TheTemporaryFileStandsInOnlyWithEverythingTakenOver) {
  const struct {
    const char* what;
    TakenOver taken;
    bool expected;
  } rows[] = {
      {"everything", {true, true, true, true}, true},
      {"owner or group not settable", {false, true, true, true}, false},
      {"ACL not settable", {true, false, true, true}, false},
      {"bits not settable", {true, true, false, true}, false},
      {"another extended attribute not settable", {true, true, true, false}, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CanStandIn(row.taken), row.expected) << row.what;
}

// kOther must end in kFail, since copying in place would empty the old file that a failed run has
// to leave as it was.
TEST(ReplacementChoiceTest, ARefusedRenameFallsBackToACopyOnlyWhereAWriteCanWork) {
  EXPECT_EQ(ChooseAfterRenameFailure(RenameFailure::kNotPermitted),
            AfterRenameFailure::kCopyInPlace);
  EXPECT_EQ(ChooseAfterRenameFailure(RenameFailure::kBusy), AfterRenameFailure::kCopyInPlace);
  EXPECT_EQ(ChooseAfterRenameFailure(RenameFailure::kCrossDevice),
            AfterRenameFailure::kCopyInPlace);
  EXPECT_EQ(ChooseAfterRenameFailure(RenameFailure::kOther), AfterRenameFailure::kFail);
}

}  // namespace
}  // namespace vantrope::platform
