#include "io/line_chunks.h"

#include <algorithm>
#include <cstring>

namespace vantrope {
namespace {

constexpr unsigned char kLineBreak[2] = {kCarriageReturn, kLineFeed};

// Where the chunk's first size bytes are cut: after the last line break that is known to
// be whole, or 0 when there is none. A CR in the last byte may be the first half of CR LF,
// so it is no such break.
std::size_t CutAfterLastBreak(const unsigned char* bytes, std::size_t size) {
  std::size_t end = size;
  if (bytes[end - 1] == kCarriageReturn) --end;
  for (; end > 0; --end) {
    const unsigned char byte = bytes[end - 1];
    if (byte == kLineFeed || byte == kCarriageReturn) return end;
  }
  return 0;
}

// A line too long for a chunk, as it is read piece by piece: its first 255 bytes, and its
// share of the line CRC.
struct LongLine {
  Str255 text;
  std::uint16_t crc = 0;
  std::uint64_t length = 0;

  void Take(const unsigned char* bytes, std::size_t count) {
    text.AppendBytes(bytes, count);
    crc = UpdateCrc16(crc, bytes, count);
    length += count;
  }
  // Makes it chunk's long line; with_break: it ended at a line break, whatever it was,
  // which counts as CR LF.
  void PutInto(LineChunk* chunk, bool with_break) {
    if (with_break) crc = UpdateCrc16(crc, kLineBreak, sizeof kLineBreak);
    chunk->is_long_line = true;
    chunk->long_line_cut = length > static_cast<std::uint64_t>(Str255::kCapacity);
    chunk->long_line = text;
    chunk->long_line_crc = crc;
    chunk->long_line_crc_length = with_break ? length + 2 : length;
  }
};

}  // namespace

ChunkCutter::ChunkCutter(LineReader& list, std::size_t chunk_bytes)
    : list_(list),
      chunk_bytes_(chunk_bytes < 1 ? 1 : chunk_bytes),
      carried_(std::make_unique_for_overwrite<unsigned char[]>(chunk_bytes_)) {}

std::size_t ChunkCutter::Fill(unsigned char* bytes, std::size_t size) {
  while (size < chunk_bytes_ && !ended_) {
    const std::int64_t got =
        list_.ReadRawBytes(bytes + size, static_cast<std::int64_t>(chunk_bytes_ - size));
    if (got <= 0) {
      ended_ = true;
      break;
    }
    // A SUB ends the input: nothing from it on is read on.
    const void* const sub = std::memchr(bytes + size, kEndOfFile, static_cast<std::size_t>(got));
    if (sub != nullptr) {
      size = static_cast<std::size_t>(static_cast<const unsigned char*>(sub) - bytes);
      ended_ = true;
      break;
    }
    size += static_cast<std::size_t>(got);
  }
  return size;
}

void ChunkCutter::Carry(const unsigned char* bytes, std::size_t count) {
  std::memcpy(carried_.get(), bytes, count);
  carried_size_ = count;
}

bool ChunkCutter::Next(LineChunk* chunk) {
  if (chunk->capacity < chunk_bytes_) {
    chunk->bytes = std::make_unique_for_overwrite<unsigned char[]>(chunk_bytes_);
    chunk->capacity = chunk_bytes_;
  }
  unsigned char* const bytes = chunk->bytes.get();
  std::memcpy(bytes, carried_.get(), carried_size_);
  const std::size_t size = Fill(bytes, carried_size_);
  carried_size_ = 0;
  chunk->begin = 0;
  chunk->is_long_line = false;
  chunk->ends_input = ended_;
  if (size == 0) return false;
  if (ended_) {
    chunk->size = size;
    return true;
  }
  const std::size_t cut = CutAfterLastBreak(bytes, size);
  if (cut > 0) {
    Carry(bytes + cut, size - cut);
    chunk->size = cut;
    return true;
  }
  ReadLongLine(chunk, size);
  return true;
}

void ChunkCutter::ReadLongLine(LineChunk* chunk, std::size_t size) {
  unsigned char* const bytes = chunk->bytes.get();
  LongLine line;
  bool with_break = false;
  std::size_t at = 0;
  for (;;) {
    const std::size_t stop =
        static_cast<std::size_t>(FindCopyEnd(bytes + at, bytes + size) - bytes);
    line.Take(bytes + at, stop - at);
    if (stop < size) {
      with_break = true;
      std::size_t next = stop + 1;
      if (bytes[stop] == kCarriageReturn) {
        if (next == size) {
          size = Fill(bytes, 0);
          next = 0;
        }
        if (next < size && bytes[next] == kLineFeed) ++next;
      }
      Carry(bytes + next, size - next);
      break;
    }
    if (ended_) break;  // the input's last line, without a line break
    size = Fill(bytes, 0);
    at = 0;
  }
  line.PutInto(chunk, with_break);
  chunk->size = 0;
}

}  // namespace vantrope
