#include "registry/owned_text.h"

#include <cstring>
#include <new>
#include <utility>

#include "text/byte_scan.h"
#include "text/fatal_error.h"

namespace vantrope {

TextArena::TextArena(TextArena&& other) noexcept {
  *this = std::move(other);
}

TextArena& TextArena::operator=(TextArena&& other) noexcept {
  if (this != &other) {
    blocks_ = std::move(other.blocks_);
    adopted_ = std::move(other.adopted_);
    used_in_last_ = other.used_in_last_;
    bytes_used_ = other.bytes_used_;
    adopted_bytes_ = other.adopted_bytes_;
    other.blocks_.clear();
    other.adopted_.clear();
    other.used_in_last_ = kBlockSize;
    other.bytes_used_ = 0;
    other.adopted_bytes_ = 0;
  }
  return *this;
}

unsigned char* TextArena::Allocate(std::size_t count) {
  if (used_in_last_ + count > kBlockSize) {
    unsigned char* block = new (std::nothrow) unsigned char[kBlockSize];
    if (block == nullptr) FailOutOfMemory();
    blocks_.emplace_back(block);
    used_in_last_ = 0;
  }
  unsigned char* result = blocks_.back().get() + used_in_last_;
  used_in_last_ += count;
  bytes_used_ += count;
  return result;
}

OwnedText MakeOwnedText(TextArena& arena, const Str255& text) {
  return OwnedText(arena.AddText(text.View()));
}

const unsigned char* TextArena::AddText(std::string_view text) {
  unsigned char* block = Allocate(text.size() + 1);
  block[0] = static_cast<unsigned char>(text.size());
  CopyFewBytes(block + 1, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return block;
}

void TextArena::Adopt(TextBlock block, std::size_t size) {
  adopted_.push_back(std::move(block));
  adopted_bytes_ += size;
  bytes_used_ += size;
}

}  // namespace vantrope
