// FakePlatform: a file system in memory for unit tests, put in place of the real one with
// ScopedPlatformOverride. Names follow the POSIX rules ("/" between folders, the search of
// posix_search.h); standard input and output are byte strings; files carry their
// last-write time; files are written in place, never replaced through a temporary file;
// and a test can make a file fail to open (also from its nth opening on), or fail to read
// from a given byte on. Only the tests link it.
#ifndef VANTROPE_TESTING_FAKE_PLATFORM_H_
#define VANTROPE_TESTING_FAKE_PLATFORM_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dos_timestamp.h"
#include "platform/platform.h"

namespace vantrope::platform {

class FakePlatform final : public Platform {
 public:
  static constexpr LocalTime kDefaultTime = {2025, 6, 27, 12, 0, 0};

  // Adds a file, or replaces one, and every folder on its path.
  void AddFile(const std::string& path, std::string bytes, LocalTime last_write = kDefaultTime);
  // Adds a folder and every folder on its path.
  void AddFolder(const std::string& path);
  // Opening the file (an empty one when it is missing) fails, for reading and for
  // writing; it still takes part in searches.
  void FailOpening(const std::string& path);
  // The nth opening of the file for reading, and every later one, fails (the first is 1): a
  // file removed, or no handle left, after n - 1 opens.
  void FailOpeningFrom(const std::string& path, int nth);
  // Reads of the file (an empty name: standard input) give the bytes before offset, then
  // fail.
  void FailReadingFrom(const std::string& path, std::int64_t offset);
  void SetStandardInput(std::string bytes);
  void SetExecutablePath(std::string path);

  // What has been written to standard output so far.
  std::string StandardOutput() const;
  // The bytes a file holds (also one the program wrote); nothing for a missing file.
  std::optional<std::string> FileContents(const std::string& path) const;
  // The files opened and not yet closed.
  int OpenFileCount() const;

  bool OpenForReading(const Str255& name, FileHandle* handle) override;
  bool CreateForWriting(const Str255& name, FileHandle* handle) override;
  // Every file is written in place: nothing here can stop part way.
  Replacement BeginReplacement(const Str255& /*name*/, FileHandle* /*handle*/) override {
    return Replacement::kInPlace;
  }
  bool CommitReplacement(FileHandle handle) override { return CloseFile(handle); }
  void AbandonReplacement() override {}
  bool IsRegularFile(const Str255& name) override;
  // Each file and folder its own identity; two spellings of a path are two files.
  bool IdentifyFile(const Str255& name, FileIdentity* identity) override;
  // Never the standard output, which the fake keeps in memory.
  PathKind ClassifyPath(const Str255& name) override;
  bool RegularFileTimestamp(const Str255& name, std::uint32_t* timestamp) override;
  std::int64_t ReadBytes(FileHandle handle, void* buffer, std::int64_t capacity) override;
  bool WriteBytes(FileHandle handle, const void* bytes, std::int64_t count) override;
  bool FileSize(FileHandle handle, std::uint64_t* size) override;
  std::int64_t ReadBytesAt(FileHandle handle, std::uint64_t offset, void* buffer,
                           std::int64_t capacity) override;
  bool CloseFile(FileHandle handle) override;
  void PrepareStandardOutput() override {}
  unsigned char DirectorySeparator() const override { return '/'; }
  Str255 DirectoryPart(const Str255& pattern) const override;
  int SearchDirectory(const Str255& pattern, const DirectoryVisitor& visit) override;
  Str255 ExecutablePath(const char* argv0) override;

 private:
  class Folders;

  struct Entry {
    bool is_folder = false;
    std::string bytes;
    LocalTime last_write = kDefaultTime;
    bool fails_to_open = false;
    int openings = 0;              // for reading, so far
    int fails_from_opening = 0;    // the first opening that fails; 0: none
    std::int64_t fails_from = -1;  // the offset where reading fails; -1: never
  };
  struct OpenFile {
    std::string path;
    std::int64_t position = 0;
    bool writing = false;
  };

  static constexpr std::intptr_t kStandardInput = 0;
  static constexpr std::intptr_t kStandardOutput = 1;

  void AddFoldersAbove(const std::string& path);
  // The bytes from offset that one read gives: at most capacity, none past a failure.
  std::int64_t CopyOut(const Entry& entry, std::int64_t offset, void* buffer,
                       std::int64_t capacity) const;
  Entry* OpenEntry(FileHandle handle, OpenFile** file);

  // The readers of a list may run on a thread of their own.
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;  // by full name; "" is the current folder
  std::map<std::intptr_t, OpenFile> open_files_;
  std::intptr_t next_handle_ = 100;
  Entry standard_input_;
  std::int64_t standard_input_position_ = 0;
  std::string standard_output_;
  std::string executable_path_ = "/usr/bin/vantrope";
};

}  // namespace vantrope::platform

#endif  // VANTROPE_TESTING_FAKE_PLATFORM_H_
