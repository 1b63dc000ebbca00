// ReadAheadSource: runs another ByteSource on a thread of its own, a few blocks ahead of
// the reader, so that producing the bytes (unpacking an archive member, say) overlaps with
// parsing them. The bytes, the end and a failure reach the reader exactly as the other
// source gives them; the memory it adds is fixed (kBlocks blocks of kBlockSize bytes).
// Checked against the bytes of the source it runs by read_ahead_source_test.cc, also under
// ThreadSanitizer (the tsan preset); measured by bench/zip_bench.sh.
#ifndef VANTROPE_IO_READ_AHEAD_SOURCE_H_
#define VANTROPE_IO_READ_AHEAD_SOURCE_H_

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "io/byte_source.h"

namespace vantrope {

class ReadAheadSource final : public ByteSource {
 public:
  static constexpr int kBlocks = 4;
  static constexpr std::int64_t kBlockSize = 64 * 1024;

  // Where no thread can be started, inner is read directly, on the caller's thread.
  explicit ReadAheadSource(std::unique_ptr<ByteSource> inner);
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override;
  // Stops reading ahead, then closes inner on the caller's thread: whatever inner does at
  // its close (checking what was left unread, say) happens as without the thread.
  bool Close() override;

 private:
  struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    std::int64_t count = 0;  // what inner's Read returned into it
  };

  void ReadAhead();
  void StopReadingAhead();

  std::unique_ptr<ByteSource> inner_;
  Block blocks_[kBlocks];
  std::mutex mutex_;
  std::condition_variable block_filled_;
  std::condition_variable block_emptied_;
  int filled_blocks_ = 0;  // blocks the reader has yet to take, from next_to_read_ on
  int next_to_read_ = 0;
  std::int64_t taken_from_block_ = 0;  // bytes of blocks_[next_to_read_] already handed out
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace vantrope

#endif  // VANTROPE_IO_READ_AHEAD_SOURCE_H_
