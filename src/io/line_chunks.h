// Line chunks: the rest of a LineReader's input read as raw stretches of whole lines, so
// that they may be split into lines and have their line CRC taken on other threads. The
// line CRC is the CRC-16/XMODEM of every byte of every line (also those past the 255th,
// which the line is cut at) and every line break, counted as CR LF whatever it is; a last
// line without a line break adds none, and the SUB that ends the input adds nothing. So
// it is that of the text as published, whatever became of its line breaks on the way.
// ChunkCutter reads in turn, stops at the SUB that ends the input and cuts each chunk after
// its last line break. SplitChunk splits a chunk with LineReader's line rule and gives the
// chunk's share of the line CRC, which the caller joins in list order (CombineCrc16). A
// line that does not fit in a chunk is read by the cutter itself, its first 255 bytes kept,
// so that memory stays bounded for any input.
// Checked against LineReader for chunks of 1 byte up, at every kind of line, by
// line_pipeline_test.cc and the list fuzz targets (fuzz/list_fuzz_run.cc).
#ifndef VANTROPE_IO_LINE_CHUNKS_H_
#define VANTROPE_IO_LINE_CHUNKS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "io/crc16.h"
#include "io/line_break_search.h"
#include "io/line_reader.h"
#include "text/str255.h"

namespace vantrope {

struct LineChunk {
  // Whole lines from begin to size, in room for capacity bytes: not zeroed, since only the
  // bytes read into it are looked at (zeroing cost a short list's run a sixth more).
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t capacity = 0;
  std::size_t begin = 0;
  std::size_t size = 0;
  // The chunk ends the input: its last line may have no line break, and a CR at its end
  // ends a line by itself.
  bool ends_input = false;
  // After the lines in bytes, one line that did not fit in a chunk: its first 255 bytes in
  // long_line, its share of the line CRC in the long_line_crc fields, taken as it is read.
  bool is_long_line = false;
  bool long_line_cut = false;  // the line was longer than 255 bytes
  Str255 long_line;
  std::uint16_t long_line_crc = 0;
  std::uint64_t long_line_crc_length = 0;
  // The chunk's share of the line CRC, all its lines', set by SplitChunk.
  std::uint16_t crc = 0;
  std::uint64_t crc_length = 0;
};

class ChunkCutter {
 public:
  // Reads what list has not read as lines, in chunks of chunk_bytes (at least 1).
  ChunkCutter(LineReader& list, std::size_t chunk_bytes);

  // From the next chunk on, chunks of chunk_bytes, from 1 to the constructor's.
  void SetChunkBytes(std::size_t chunk_bytes) { chunk_bytes_ = chunk_bytes; }

  // The next lines into chunk; false at the end of the input (after a SUB, a failure or
  // the last byte).
  bool Next(LineChunk* chunk);

 private:
  // Reads into bytes after size until chunk_bytes_ are there or the input ends; the new
  // size.
  std::size_t Fill(unsigned char* bytes, std::size_t size);
  // The line that starts chunk's first size bytes has no line break in them: reads it to
  // its end.
  void ReadLongLine(LineChunk* chunk, std::size_t size);
  void Carry(const unsigned char* bytes, std::size_t count);

  LineReader& list_;
  std::size_t chunk_bytes_;
  std::unique_ptr<unsigned char[]> carried_;  // the start of the next chunk's first line
  std::size_t carried_size_ = 0;
  bool ended_ = false;
};

// Calls line(view, cut) for every line of a chunk, in order (view into the chunk, its first
// 255 bytes; cut: it was longer), and sets the chunk's crc and crc_length when take_crc.
// Defined here, so that it is inlined with the parsing.
template <typename LineVisitor>
void SplitChunk(LineChunk& chunk, bool take_crc, LineVisitor&& line) {
  static constexpr unsigned char kLineBreak[2] = {kCarriageReturn, kLineFeed};
  const unsigned char* const bytes = chunk.bytes.get() + chunk.begin;
  const std::size_t size = chunk.size - chunk.begin;
  GatheredCrc16 crc;
  std::size_t crc_from = 0;  // the first byte not in crc yet
  std::uint64_t breaks_widened = 0;
  std::size_t at = 0;
  while (at < size) {
    const std::size_t stop =
        static_cast<std::size_t>(FindCopyEnd(bytes + at, bytes + size) - bytes);
    const std::size_t length = stop - at;
    const bool cut = length > static_cast<std::size_t>(Str255::kCapacity);
    line(std::string_view(reinterpret_cast<const char*>(bytes + at),
                          cut ? static_cast<std::size_t>(Str255::kCapacity) : length),
         cut);
    if (stop == size) break;  // the input's last line, without a line break
    if (bytes[stop] == kCarriageReturn && stop + 1 < size && bytes[stop + 1] == kLineFeed) {
      at = stop + 2;  // CR LF stands as the CRC counts it
      continue;
    }
    // A lone LF or CR counts as CR LF.
    if (take_crc) {
      if (bytes[stop] == kLineFeed) {
        crc.Add(bytes + crc_from, stop - crc_from);
        crc.Add(kLineBreak, sizeof kLineBreak);
      } else {
        crc.Add(bytes + crc_from, stop + 1 - crc_from);
        crc.Add(&kLineFeed, 1);
      }
    }
    ++breaks_widened;
    at = crc_from = stop + 1;
  }
  if (take_crc) {
    crc.Add(bytes + crc_from, size - crc_from);
    chunk.crc = crc.Value();
    chunk.crc_length = size + breaks_widened;
  }
  if (chunk.is_long_line) {
    line(chunk.long_line.View(), chunk.long_line_cut);
    if (take_crc) {
      chunk.crc = CombineCrc16(chunk.crc, chunk.long_line_crc, chunk.long_line_crc_length);
      chunk.crc_length += chunk.long_line_crc_length;
    }
  }
}

}  // namespace vantrope

#endif  // VANTROPE_IO_LINE_CHUNKS_H_
