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
    : list_(list), chunk_bytes_(chunk_bytes < 1 ? 1 : chunk_bytes), carried_(chunk_bytes_) {}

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
  std::memcpy(carried_.data(), bytes, count);
  carried_size_ = count;
}

bool ChunkCutter::Next(LineChunk* chunk) {
  if (chunk->bytes.size() < chunk_bytes_) chunk->bytes.resize(chunk_bytes_);
  unsigned char* const bytes = chunk->bytes.data();
  std::memcpy(bytes, carried_.data(), carried_size_);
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
  unsigned char* const bytes = chunk->bytes.data();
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

namespace {

// What is read at once of the line that goes on past a chunk's stretch: at most a page,
// and less for tiny chunks (tests make them so), whose lines go on a few bytes at most.
std::size_t TailBlock(std::size_t chunk_bytes) {
  return std::clamp<std::size_t>(chunk_bytes, 64, 4096);
}

// Whether bytes[at] starts a line, by the byte before it: one after an LF, or after a CR
// that no LF follows.
bool StartsLine(const unsigned char* bytes, std::size_t at) {
  return bytes[at - 1] == kLineFeed || (bytes[at - 1] == kCarriageReturn && bytes[at] != kLineFeed);
}

// The first place from at on, before end, that starts a line; end when none does.
std::size_t NextLineStart(const unsigned char* bytes, std::size_t at, std::size_t end) {
  for (; at < end; ++at) {
    // Only a place after a CR or LF can start a line: the search goes from break to break.
    if (!kEndsCopy[bytes[at - 1]]) {
      at = static_cast<std::size_t>(FindCopyEnd(bytes + at, bytes + end) - bytes);
      if (at == end) break;
      continue;
    }
    if (StartsLine(bytes, at)) return at;
  }
  return end;
}

}  // namespace

OffsetChunks::OffsetChunks(const LineReader& list, std::uint64_t offset, std::size_t chunk_bytes)
    : list_(list), offset_(offset), chunk_bytes_(chunk_bytes < 1 ? 1 : chunk_bytes) {}

std::size_t OffsetChunks::Fill(std::vector<unsigned char>& bytes, std::size_t have,
                               std::size_t count, std::uint64_t offset, bool* ended,
                               bool* failed) const {
  if (bytes.size() < have + count) bytes.resize(have + count);
  const std::size_t wanted = have + count;
  while (have < wanted) {
    const std::int64_t got =
        list_.ReadRawBytesAt(offset, bytes.data() + have, static_cast<std::int64_t>(wanted - have));
    if (got <= 0) {
      *ended = true;
      *failed = got < 0;
      break;
    }
    const void* const sub =
        std::memchr(bytes.data() + have, kEndOfFile, static_cast<std::size_t>(got));
    if (sub != nullptr) {
      *ended = true;
      return static_cast<std::size_t>(static_cast<const unsigned char*>(sub) - bytes.data());
    }
    have += static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return have;
}

void OffsetChunks::Read(std::size_t n, LineChunk* chunk) const {
  // The byte before the stretch too, which tells whether the stretch starts a line; the
  // first stretch starts one, where the reader handed over.
  const std::uint64_t stretch = offset_ + std::uint64_t{n} * chunk_bytes_;
  const std::size_t before = n == 0 ? 0 : 1;
  const std::uint64_t from = stretch - before;
  bool ended = false;
  bool failed = false;
  std::vector<unsigned char>& bytes = chunk->bytes;
  // Room for the stretch and the usual rest of its last line, so that the chunk's memory
  // is not doubled for it.
  bytes.reserve(before + chunk_bytes_ + TailBlock(chunk_bytes_));
  std::size_t have = Fill(bytes, 0, before + chunk_bytes_, from, &ended, &failed);
  chunk->is_long_line = false;
  chunk->read_failed = false;
  chunk->begin = n == 0 ? 0 : NextLineStart(bytes.data(), before, have);
  chunk->size = chunk->begin;
  if (chunk->begin >= have) {  // no line starts in the stretch
    chunk->ends_input = ended;
    chunk->read_failed = failed;
    return;
  }
  // The lines end at the first line start after the stretch: the last one goes on past
  // it, read a block at a time, and where it does not end within a stretch's length (or
  // 256 bytes, for tiny chunks) it is read as the long line.
  const std::size_t stretch_end = before + chunk_bytes_;
  const std::size_t longest_tail = std::max<std::size_t>(chunk_bytes_, Str255::kCapacity + 1);
  std::size_t end = stretch_end;  // where the search for the end goes on
  for (;;) {
    end = NextLineStart(bytes.data(), end, have);
    // Where the input ends, so do the chunk's lines, unless a later line starts before.
    if (end < have || ended) break;
    // A line start right after the last byte read shows in that byte alone after an LF.
    if (bytes[have - 1] == kLineFeed) break;
    if (have - stretch_end > longest_tail) {
      std::size_t last_start = stretch_end - 1;  // the one that goes on past the stretch
      while (last_start > chunk->begin && !StartsLine(bytes.data(), last_start))
        --last_start;
      chunk->size = last_start;
      chunk->ends_input = false;
      ReadLongLine(chunk, last_start, have, from + have, ended, failed);
      return;
    }
    end = have;
    have = Fill(bytes, have, TailBlock(chunk_bytes_), from + have, &ended, &failed);
  }
  chunk->size = end;
  chunk->ends_input = ended && end == have;
  chunk->read_failed = chunk->ends_input && failed;
}

void OffsetChunks::ReadLongLine(LineChunk* chunk, std::size_t at, std::size_t have,
                                std::uint64_t offset, bool ended, bool failed) const {
  std::vector<unsigned char>& bytes = chunk->bytes;
  LongLine line;
  bool with_break = false;
  for (;;) {
    const std::size_t stop = static_cast<std::size_t>(
        FindCopyEnd(bytes.data() + at, bytes.data() + have) - bytes.data());
    line.Take(bytes.data() + at, stop - at);
    // Whether an LF follows a CR that ends it decides only where the next chunk's lines
    // begin.
    if (stop < have) {
      with_break = true;
      break;
    }
    if (ended) break;  // the input's last line, without a line break
    // The bytes from where the line went on are read again into the same place.
    at = chunk->size;
    have = Fill(bytes, at, TailBlock(chunk_bytes_), offset, &ended, &failed);
    offset += have - at;
  }
  line.PutInto(chunk, with_break);
  chunk->ends_input = !with_break && ended;
  chunk->read_failed = !with_break && failed;
}

}  // namespace vantrope
