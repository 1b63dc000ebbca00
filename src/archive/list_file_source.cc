#include "archive/list_file_source.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "archive/archive_signature.h"
#include "archive/random_access_input.h"
#include "archive/zip_archive.h"
#include "archive/zip_member_source.h"
#include "platform/platform.h"

namespace vantrope {

namespace {

// A list read from its start after its first bytes were read to classify it: those bytes
// first, then the rest of the file. Closing a file that was only read loses nothing, so
// its result is no failure of the list.
class ListTextSource final : public ByteSource {
 public:
  ListTextSource(platform::FileHandle handle, const unsigned char* start, long count,
                 std::int64_t start_end)
      : handle_(handle), count_(count), start_end_(start_end) {
    std::memcpy(start_, start, static_cast<std::size_t>(count));
  }
  ~ListTextSource() override { Close(); }
  ListTextSource(const ListTextSource&) = delete;
  ListTextSource& operator=(const ListTextSource&) = delete;

  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override {
    if (given_ < count_) {
      const long taken = count_ - given_ < capacity ? count_ - given_ : static_cast<long>(capacity);
      std::memcpy(buffer, start_ + given_, static_cast<std::size_t>(taken));
      given_ += taken;
      return taken;
    }
    if (start_end_ <= 0) return start_end_;
    return platform::CurrentPlatform().ReadBytes(handle_, buffer, capacity);
  }

  bool Close() override {
    if (handle_.IsOpen()) platform::CurrentPlatform().CloseFile(handle_);
    handle_ = platform::FileHandle();
    return true;
  }

 private:
  platform::FileHandle handle_;
  unsigned char start_[kListSignatureLength];
  long count_;
  long given_ = 0;
  // What the reading of the first bytes ended with: 0 at the end of the input, -1 on a
  // failure, 1 when it ended with all the bytes it wanted and the file goes on.
  std::int64_t start_end_;
};

// The list behind handle, by its first count bytes: a text (made by make_text), the list
// member of a ZIP archive, or nothing for an archive that cannot be read as a list.
template <typename MakeText>
ListOpening OpenByKind(platform::FileHandle handle, const unsigned char* start, long count,
                       bool random_access, MakeText make_text,
                       std::unique_ptr<ByteSource>* source) {
  switch (ClassifyListStart(start, count)) {
    case ListFileKind::kText:
      *source = make_text();
      return ListOpening::kOpened;
    case ListFileKind::kOtherArchive:
      platform::CurrentPlatform().CloseFile(handle);
      return ListOpening::kCannotUnpack;
    case ListFileKind::kZipArchive:
      break;
  }
  if (!random_access) return ListOpening::kCannotUnpack;
  std::unique_ptr<RandomAccessInput> input;
  if (!OpenFileInput(handle, &input)) return ListOpening::kCannotUnpack;
  ZipMember member;
  if (!FindListMember(*input, &member)) return ListOpening::kCannotUnpack;
  *source = std::make_unique<ZipMemberSource>(std::move(input), member);
  return ListOpening::kOpened;
}

}  // namespace

// What a ListFile holds: the handle of a text, or the archive and its list member.
struct ListFile::Held {
  platform::FileHandle text;
  std::unique_ptr<RandomAccessInput> archive;
  ZipMember member;
};

namespace {

// One pass over a text held open elsewhere, read at offsets from its first byte, so that
// no other pass moves it.
class TextPass final : public ByteSource {
 public:
  explicit TextPass(platform::FileHandle handle) : handle_(handle) {}

  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override {
    const std::int64_t got = platform::CurrentPlatform().ReadBytesAt(
        handle_, static_cast<std::uint64_t>(offset_), buffer, capacity);
    if (got > 0) offset_ += got;
    return got;
  }
  bool Close() override { return true; }

 private:
  const platform::FileHandle handle_;
  std::int64_t offset_ = 0;
};

// An archive held open elsewhere, for one pass over its member.
class BorrowedInput final : public RandomAccessInput {
 public:
  explicit BorrowedInput(RandomAccessInput& input) : input_(input) {}
  std::uint64_t Size() const override { return input_.Size(); }
  bool ReadAt(std::uint64_t offset, void* buffer, std::int64_t count) override {
    return input_.ReadAt(offset, buffer, count);
  }
  bool Close() override { return true; }

 private:
  RandomAccessInput& input_;
};

}  // namespace

ListFile::ListFile(std::unique_ptr<Held> held) : held_(std::move(held)) {}

ListFile::~ListFile() {
  if (held_->text.IsOpen()) platform::CurrentPlatform().CloseFile(held_->text);
}

ListOpening ListFile::Open(const Str255& path, std::unique_ptr<ListFile>* file) {
  platform::Platform& platform = platform::CurrentPlatform();
  platform::FileHandle handle;
  if (path.Empty() || !platform.OpenForReading(path, &handle)) return ListOpening::kCannotOpen;
  unsigned char start[kListSignatureLength];
  long count = 0;
  while (count < kListSignatureLength) {
    const std::int64_t got = platform.ReadBytesAt(handle, static_cast<std::uint64_t>(count),
                                                  start + count, kListSignatureLength - count);
    if (got <= 0) break;
    count += static_cast<long>(got);
  }
  auto held = std::make_unique<Held>();
  switch (ClassifyListStart(start, count)) {
    case ListFileKind::kText:
      held->text = handle;
      *file = std::unique_ptr<ListFile>(new ListFile(std::move(held)));
      return ListOpening::kOpened;
    case ListFileKind::kOtherArchive:
      platform.CloseFile(handle);
      return ListOpening::kCannotUnpack;
    case ListFileKind::kZipArchive:
      break;
  }
  if (!OpenFileInput(handle, &held->archive) || !FindListMember(*held->archive, &held->member)) {
    return ListOpening::kCannotUnpack;
  }
  *file = std::unique_ptr<ListFile>(new ListFile(std::move(held)));
  return ListOpening::kOpened;
}

std::unique_ptr<ByteSource> ListFile::Read() const {
  if (!held_->archive) return std::make_unique<TextPass>(held_->text);
  return std::make_unique<ZipMemberSource>(std::make_unique<BorrowedInput>(*held_->archive),
                                           held_->member);
}

ListOpening OpenListInput(const Str255& path, std::unique_ptr<ByteSource>* source) {
  platform::Platform& platform = platform::CurrentPlatform();
  platform::FileHandle handle;
  if (!platform.OpenForReading(path, &handle)) return ListOpening::kCannotOpen;
  // Read in sequence, as standard input and FIFOs can only be read.
  unsigned char start[kListSignatureLength];
  long count = 0;
  std::int64_t got = 1;
  while (count < kListSignatureLength) {
    got = platform.ReadBytes(handle, start + count, kListSignatureLength - count);
    if (got <= 0) break;
    count += static_cast<long>(got);
  }
  // An archive needs random access, which standard input does not give.
  return OpenByKind(
      handle, start, count, !path.Empty(),
      [&] { return std::make_unique<ListTextSource>(handle, start, count, got); }, source);
}

}  // namespace vantrope
