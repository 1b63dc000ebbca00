/*
 * Runs ReadAheadSource over a scripted source and checks that bytes, final result and close result
 * come through unchanged, and that the inner source is never read after its end or its close. The
 * scripted source belongs to the object under test, so it reports through a Log that the test owns
 * and that outlives both.
 */
#include "io/read_ahead_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantrope {
namespace {

// Hands out a text in pieces of the given sizes (cut to what the caller asks for), then
// its final result: 0 for the end or -1 for a failure. Records what a reader must never
// do: a read after the final result or after Close.
class ScriptedSource final : public ByteSource {
 public:
  // Atomic because the worker thread counts reads while the test's thread may look at them.
  struct Log {
    std::atomic<int> reads{0};
    std::atomic<bool> misused{false};
    std::atomic<int> closes{0};
  };

  ScriptedSource(std::string text, std::vector<std::int64_t> pieces, std::int64_t final_result,
                 bool close_result, Log* log)
      : text_(std::move(text)),
        pieces_(std::move(pieces)),
        final_result_(final_result),
        close_result_(close_result),
        log_(log) {}

  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override {
    ++log_->reads;
    if (finished_ || log_->closes > 0) log_->misused = true;
    // The final result takes a read of its own after the last byte; an empty text gives it at the
    // first read.
    if (offset_ == text_.size()) {
      finished_ = true;
      return final_result_;
    }
    // The sizes are used in rotation. With {1, 4095, 70000, 3} and a capacity of 65,536 the reads
    // give 1, 4,095, 65,536 and 3 bytes, then start again at 1, until the text runs short.
    std::int64_t count = pieces_.empty() ? 1 : pieces_[piece_++ % pieces_.size()];
    count = std::min({count, capacity, static_cast<std::int64_t>(text_.size() - offset_)});
    text_.copy(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(count), offset_);
    offset_ += static_cast<std::size_t>(count);
    return count;
  }

  bool Close() override {
    ++log_->closes;
    return close_result_;
  }

 private:
  std::string text_;
  std::vector<std::int64_t> pieces_;
  std::int64_t final_result_;
  bool close_result_;
  Log* log_;
  std::size_t offset_ = 0;
  std::size_t piece_ = 0;
  bool finished_ = false;
};

std::string Text(std::size_t size) {
  std::string text(size, '\0');
  unsigned state = 7;
  for (char& c : text) {
    state = state * 1103515245 + 12345;
    // The top byte of a 32-bit state is used because the low byte of such a generator repeats
    // every 256 steps, which could hide blocks delivered twice or out of order. The fixed seed
    // gives the same text at every run.
    c = static_cast<char>(state >> 24);
  }
  return text;
}

TEST(ReadAheadSourceTest, DeliversTheBytesTheEndAndAFailureAsTheSourceGivesThem) {
  struct Case {
    const char* name;
    std::size_t size;
    std::vector<std::int64_t> pieces;
    std::int64_t reader_capacity;
    std::int64_t final_result;
  };
  const std::int64_t block = ReadAheadSource::kBlockSize;
  // Ten whole blocks are more than the ring's four, so its slots are reused. The other sizes make
  // pieces and reads end at different places within a block.
  const Case cases[] = {
      {"empty source", 0, {block}, block, 0},
      {"failure before any byte", 0, {block}, block, -1},
      {"whole blocks", 10 * static_cast<std::size_t>(block), {block}, block, 0},
      {"odd pieces, small reads", 300000, {1, 4095, 70000, 3}, 1000, 0},
      {"reader larger than the pieces", 200001, {17, 65535}, 3 * block, 0},
      {"failure after data", 150000, {9999}, block, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string text = Text(test.size);
    ScriptedSource::Log log;
    ReadAheadSource source(
        std::make_unique<ScriptedSource>(text, test.pieces, test.final_result, true, &log));
    std::string read;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(test.reader_capacity));
    std::int64_t result;
    while ((result = source.Read(buffer.data(), test.reader_capacity)) > 0) {
      ASSERT_LE(result, test.reader_capacity);
      read.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(result));
    }
    EXPECT_EQ(result, test.final_result);
    // Compared inside EXPECT_TRUE so that a mismatch prints two sizes rather than the whole binary
    // text.
    EXPECT_TRUE(read == text) << read.size() << " of " << text.size() << " bytes";
    EXPECT_TRUE(source.Close());
    EXPECT_EQ(log.closes, 1);
    EXPECT_FALSE(log.misused);
  }
}

TEST(ReadAheadSourceTest, ClosingEarlyStopsReadingAheadAndClosesTheSourceOnce) {
  // Both values are tried, to show that Close hands on the inner result rather than one of its
  // own.
  for (const bool close_result : {true, false}) {
    ScriptedSource::Log log;
    ReadAheadSource source(std::make_unique<ScriptedSource>(
        Text(100 * static_cast<std::size_t>(ReadAheadSource::kBlockSize)),
        std::vector<std::int64_t>{4096}, 0, close_result, &log));
    unsigned char buffer[100];
    // Takes 100 of the first block's 4,096 bytes, so no block is released and the worker can fill
    // four at most, within the limit of five checked below.
    ASSERT_EQ(source.Read(buffer, sizeof buffer), 100);
    EXPECT_EQ(source.Close(), close_result);
    EXPECT_EQ(log.closes, 1);
    EXPECT_FALSE(log.misused);
    // Each of the source's reads fills a block: no more than the blocks were read ahead.
    EXPECT_LE(log.reads, ReadAheadSource::kBlocks + 1);
  }
}

TEST(ReadAheadSourceTest, ASourceNeverReadOrClosedIsReleasedWithoutWaiting) {
  ScriptedSource::Log log;
  {
    // The text would need 4,195 reads of up to 1,000 bytes, so the worker cannot finish with four
    // blocks and no reader. The destructor has to wake it if it waits for a free block, or the
    // join would hang; it does not close the inner source, hence the count of 0.
    ReadAheadSource source(std::make_unique<ScriptedSource>(
        Text(1 << 22), std::vector<std::int64_t>{1000}, 0, true, &log));
  }
  EXPECT_FALSE(log.misused);
  EXPECT_EQ(log.closes, 0);
}

}  // namespace
}  // namespace vantrope
