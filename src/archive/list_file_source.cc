#include "archive/list_file_source.h"

#include <cstdint>

#include "archive/archive_signature.h"
#include "archive/random_access_input.h"
#include "archive/zip_archive.h"
#include "archive/zip_member_source.h"
#include "io/file_source.h"
#include "io/read_ahead_source.h"
#include "platform/platform.h"

namespace vantrope {

ListOpening OpenListFileSource(const Str255& path, std::unique_ptr<ByteSource>* source) {
  platform::Platform& platform = platform::CurrentPlatform();
  platform::FileHandle handle;
  if (path.Empty() || !platform.OpenForReading(path, &handle)) return ListOpening::kCannotOpen;
  // The first bytes are read where they lie, so that a text is then read from its start.
  unsigned char start[kListSignatureLength];
  long count = 0;
  while (count < kListSignatureLength) {
    const std::int64_t got = platform.ReadBytesAt(handle, static_cast<std::uint64_t>(count),
                                                  start + count, kListSignatureLength - count);
    if (got <= 0) break;
    count += static_cast<long>(got);
  }
  switch (ClassifyListStart(start, count)) {
    case ListFileKind::kText:
      *source = std::make_unique<FileSource>(handle);
      return ListOpening::kOpened;
    case ListFileKind::kOtherArchive:
      platform.CloseFile(handle);
      return ListOpening::kCannotUnpack;
    case ListFileKind::kZipArchive:
      break;
  }
  std::unique_ptr<RandomAccessInput> input;
  if (!OpenFileInput(handle, &input)) return ListOpening::kCannotUnpack;
  ZipMember member;
  if (!FindListMember(*input, &member)) return ListOpening::kCannotUnpack;
  *source = std::make_unique<ReadAheadSource>(
      std::make_unique<ZipMemberSource>(std::move(input), member));
  return ListOpening::kOpened;
}

}  // namespace vantrope
