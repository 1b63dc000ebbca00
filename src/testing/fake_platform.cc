/*
 * Keeps a file system in one map from full name to entry, and the opened files in a second map
 * from handle number to name, position and direction. A read or write looks up the handle, then
 * the entry under its name, so two handles on one name share the bytes but not the position.
 * Failures are fields of an entry, set beforehand by a test and checked on opening and in CopyOut.
 * One non-recursive mutex guards this state: the private helpers expect it to be held already,
 * while a directory search must start without it.
 */
#include "testing/fake_platform.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/posix_search.h"
#include "platform/system_path.h"

namespace vantrope::platform {
namespace {

// The folder a full name lies in: "" for the current folder, "/" for the root.
std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  // Cutting "/a.txt" at its slash would leave "", the current folder, so the root is returned by
  // name. Parent("/") is "/" too, which is why a walk upwards has to stop there.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A folder as the search names it ("lists/"), as the entries name it ("lists").
std::string FolderKey(const std::string& folder) {
  // The size test keeps "/" whole; without it the root would become "", the key of the current
  // folder.
  if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
  return folder;
}

}  // namespace

// The view of the entries that SearchFolder works on. Each call takes the platform's mutex for
// itself and releases it on return, so the lock is free between two calls.
class FakePlatform::Folders final : public FolderReader {
 public:
  explicit Folders(FakePlatform& platform) : platform_(platform) {}

  bool ListNames(const std::string& folder, std::vector<std::string>* names) override {
    const std::lock_guard<std::mutex> lock(platform_.mutex_);
    const std::string key = FolderKey(folder);
    // The current folder and the root exist without an entry. Any other folder needs an entry
    // marked as one; otherwise the listing fails with names untouched.
    if (!key.empty() && key != "/") {
      const auto found = platform_.entries_.find(key);
      if (found == platform_.entries_.end() || !found->second.is_folder) return false;
    }
    // As a real folder lists them, and in no useful order.
    names->push_back(".");
    std::vector<std::string> own;
    for (const auto& [path, entry] : platform_.entries_) {
      // Only direct children pass: "lists/old/a" has the parent "lists/old", not "lists". The
      // second test drops an entry for the folder itself, since "" and "/" are their own parents.
      if (Parent(path) != key || path == key) continue;
      // Strips the folder and its slash: the key "lists" takes 5 + 1 bytes off "lists/a.txt". The
      // root's key is itself the slash, so one byte goes.
      own.push_back(path.substr(key.empty() ? 0 : key == "/" ? 1 : key.size() + 1));
    }
    // The map yields names in ascending order and this reverses them, so a caller that needs
    // sorted names must sort them itself.
    names->insert(names->end(), own.rbegin(), own.rend());
    names->push_back("..");
    return true;
  }

  bool RegularFileTime(const std::string& path, LocalTime* time) override {
    const std::lock_guard<std::mutex> lock(platform_.mutex_);
    const auto found = platform_.entries_.find(path);
    if (found == platform_.entries_.end() || found->second.is_folder) return false;
    *time = found->second.last_write;
    return true;
  }

 private:
  FakePlatform& platform_;
};

// For "a/b/c.txt" this marks "a/b", then "a", and stops at "". Missing entries are created on the
// way. The caller holds mutex_.
void FakePlatform::AddFoldersAbove(const std::string& path) {
  for (std::string folder = Parent(path); !folder.empty() && folder != "/";
       folder = Parent(folder)) {
    entries_[folder].is_folder = true;
  }
}

void FakePlatform::AddFile(const std::string& path, std::string bytes, LocalTime last_write) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Entry& entry = entries_[path];
  // Replacing a file also resets its failure settings and its count of openings, so a test sets
  // failures after AddFile.
  entry = Entry{};
  entry.bytes = std::move(bytes);
  entry.last_write = last_write;
  AddFoldersAbove(path);
}

void FakePlatform::AddFolder(const std::string& path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  entries_[path].is_folder = true;
  AddFoldersAbove(path);
}

void FakePlatform::FailOpening(const std::string& path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Only the entry itself is created when missing, not the folders above it.
  entries_[path].fails_to_open = true;
}

void FakePlatform::FailOpeningFrom(const std::string& path, int nth) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Openings made before this call count too: after two of them, an nth of 3 makes the next one
  // fail. Zero switches the failure off.
  entries_[path].fails_from_opening = nth;
}

void FakePlatform::FailReadingFrom(const std::string& path, std::int64_t offset) {
  const std::lock_guard<std::mutex> lock(mutex_);
  (path.empty() ? standard_input_ : entries_[path]).fails_from = offset;
}

void FakePlatform::SetStandardInput(std::string bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  standard_input_.bytes = std::move(bytes);
  // The new input is read from its first byte; a failure offset set earlier for standard input
  // stays in force.
  standard_input_position_ = 0;
}

void FakePlatform::SetExecutablePath(std::string path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  executable_path_ = std::move(path);
}

std::string FakePlatform::StandardOutput() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return standard_output_;
}

std::optional<std::string> FakePlatform::FileContents(const std::string& path) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end() || found->second.is_folder) return std::nullopt;
  return found->second.bytes;
}

int FakePlatform::OpenFileCount() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Standard input and output get no record in open_files_, so they are not counted.
  return static_cast<int>(open_files_.size());
}

bool FakePlatform::OpenForReading(const Str255& name, FileHandle* handle) {
  if (name.Empty()) {
    *handle = FileHandle{kStandardInput, true};
    return true;
  }
  std::string path;
  if (!ToSystemPath(name, &path)) return false;
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end() || found->second.is_folder || found->second.fails_to_open) {
    return false;
  }
  Entry& entry = found->second;
  ++entry.openings;
  // The count was raised just above, so with a limit of 3 the openings 1 and 2 succeed and the
  // third fails. Openings refused earlier through fails_to_open are not counted.
  if (entry.fails_from_opening > 0 && entry.openings >= entry.fails_from_opening) return false;
  // Numbers are not reused, so a handle kept after closing does not reach a file opened later.
  const std::intptr_t value = next_handle_++;
  open_files_[value] = OpenFile{path, 0, false};
  *handle = FileHandle{value, false};
  return true;
}

bool FakePlatform::IsRegularFile(const Str255& name) {
  std::string path;
  if (name.Empty() || !ToSystemPath(name, &path)) return false;
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(path);
  return found != entries_.end() && !found->second.is_folder;
}

bool FakePlatform::IdentifyFile(const Str255& name, FileIdentity* identity) {
  std::string path;
  if (name.Empty() || !ToSystemPath(name, &path)) return false;
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(path);
  // Folders are identified as well, unlike in IsRegularFile.
  if (found == entries_.end()) return false;
  *identity = FileIdentity{1, std::hash<std::string>{}(path)};
  return true;
}

PathKind FakePlatform::ClassifyPath(const Str255& name) {
  if (name.Empty()) return PathKind::kStandardOutput;
  std::string path;
  if (!ToSystemPath(name, &path)) return PathKind::kNothing;
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end()) return PathKind::kNothing;
  return found->second.is_folder ? PathKind::kOther : PathKind::kRegularFile;
}

bool FakePlatform::RegularFileTimestamp(const Str255& name, std::uint32_t* timestamp) {
  std::string path;
  if (name.Empty() || !ToSystemPath(name, &path)) return false;
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end() || found->second.is_folder) return false;
  *timestamp = PackDosTimestamp(found->second.last_write);
  return true;
}

bool FakePlatform::CreateForWriting(const Str255& name, FileHandle* handle) {
  if (name.Empty()) {
    *handle = FileHandle{kStandardOutput, true};
    return true;
  }
  std::string path;
  if (!ToSystemPath(name, &path)) return false;
  const std::lock_guard<std::mutex> lock(mutex_);
  const std::string folder = Parent(path);
  // The folder must already exist, since creating a file adds no folders here; the current folder
  // and the root need no entry.
  if (!folder.empty() && folder != "/") {
    const auto parent = entries_.find(folder);
    if (parent == entries_.end() || !parent->second.is_folder) return false;
  }
  Entry& entry = entries_[path];
  // Tested before the bytes are cleared, so a file that refuses to open keeps its contents.
  if (entry.is_folder || entry.fails_to_open) return false;
  entry.bytes.clear();
  const std::intptr_t value = next_handle_++;
  open_files_[value] = OpenFile{path, 0, true};
  *handle = FileHandle{value, false};
  return true;
}

// Finds the record of a handle and the entry it names, or returns null if either is gone; file is
// set only on success. Both pointers lead into the maps, so they are for use while the caller
// holds mutex_.
FakePlatform::Entry* FakePlatform::OpenEntry(FileHandle handle, OpenFile** file) {
  const auto open = open_files_.find(handle.value);
  if (open == open_files_.end()) return nullptr;
  const auto found = entries_.find(open->second.path);
  if (found == entries_.end()) return nullptr;
  *file = &open->second;
  return &found->second;
}

std::int64_t FakePlatform::CopyOut(const Entry& entry, std::int64_t offset, void* buffer,
                                   std::int64_t capacity) const {
  // With fails_from 10 and 25 bytes, a large read at 0 gives 10 bytes and the next, at 10, gives
  // -1. With fails_from 30 the reader reaches the end at 25 first and gets 0, not a failure.
  if (entry.fails_from >= 0 && offset >= entry.fails_from) return -1;
  std::int64_t end = static_cast<std::int64_t>(entry.bytes.size());
  if (entry.fails_from >= 0) end = std::min(end, entry.fails_from);
  // The lower bound turns an offset past the end into 0 bytes, which means end of file. The
  // capacity must not be negative.
  const std::int64_t count = std::clamp<std::int64_t>(end - offset, 0, capacity);
  if (count > 0) {
    std::memcpy(buffer, entry.bytes.data() + offset, static_cast<std::size_t>(count));
  }
  return count;
}

std::int64_t FakePlatform::ReadBytes(FileHandle handle, void* buffer, std::int64_t capacity) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (handle.is_standard) {
    if (handle.value != kStandardInput) return -1;
    const std::int64_t got = CopyOut(standard_input_, standard_input_position_, buffer, capacity);
    if (got > 0) standard_input_position_ += got;
    return got;
  }
  OpenFile* file = nullptr;
  const Entry* entry = OpenEntry(handle, &file);
  if (entry == nullptr || file->writing) return -1;
  const std::int64_t got = CopyOut(*entry, file->position, buffer, capacity);
  // The position moves only by bytes delivered; adding the -1 of a failure would step it back and
  // let a later read succeed.
  if (got > 0) file->position += got;
  return got;
}

bool FakePlatform::WriteBytes(FileHandle handle, const void* bytes, std::int64_t count) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const char* const text = static_cast<const char*>(bytes);
  if (handle.is_standard) {
    if (handle.value != kStandardOutput) return false;
    standard_output_.append(text, static_cast<std::size_t>(count));
    return true;
  }
  OpenFile* file = nullptr;
  Entry* entry = OpenEntry(handle, &file);
  if (entry == nullptr || !file->writing) return false;
  // Writing appends to the entry, which CreateForWriting emptied; the position in OpenFile plays
  // no part.
  entry->bytes.append(text, static_cast<std::size_t>(count));
  return true;
}

bool FakePlatform::FileSize(FileHandle handle, std::uint64_t* size) {
  const std::lock_guard<std::mutex> lock(mutex_);
  OpenFile* file = nullptr;
  const Entry* entry = handle.is_standard ? nullptr : OpenEntry(handle, &file);
  if (entry == nullptr) return false;
  *size = entry->bytes.size();
  return true;
}

std::int64_t FakePlatform::ReadBytesAt(FileHandle handle, std::uint64_t offset, void* buffer,
                                       std::int64_t capacity) {
  const std::lock_guard<std::mutex> lock(mutex_);
  OpenFile* file = nullptr;
  const Entry* entry = handle.is_standard ? nullptr : OpenEntry(handle, &file);
  if (entry == nullptr || file->writing) return -1;
  // Limiting the offset while it is still unsigned keeps a huge value from turning negative in the
  // cast. An offset past the end then reads 0 bytes, or fails if fails_from is not above the size.
  // The handle's own position stays as it is.
  const std::uint64_t at = std::min<std::uint64_t>(offset, entry->bytes.size());
  return CopyOut(*entry, static_cast<std::int64_t>(at), buffer, capacity);
}

bool FakePlatform::CloseFile(FileHandle handle) {
  if (!handle.IsOpen() || handle.is_standard) return true;
  const std::lock_guard<std::mutex> lock(mutex_);
  // Closing the same handle a second time finds nothing to erase and returns false.
  return open_files_.erase(handle.value) == 1;
}

Str255 FakePlatform::DirectoryPart(const Str255& pattern) const {
  return SlashDirectoryPart(pattern);
}

int FakePlatform::SearchDirectory(const Str255& pattern, const DirectoryVisitor& visit) {
  // mutex_ is not taken here: ListNames and RegularFileTime lock it themselves, and locking it
  // twice on one thread is undefined for std::mutex.
  Folders folders(*this);
  return SearchFolder(pattern, folders, visit);
}

Str255 FakePlatform::ExecutablePath(const char* /*argv0*/) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return Str255::FromView(executable_path_);
}

}  // namespace vantrope::platform
