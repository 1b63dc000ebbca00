#include "registry/owned_text.h"

#include <cstring>
#include <new>
#include <utility>

#include "text/fatal_error.h"

namespace vantrope {

TextArena::TextArena(TextArena&& other) noexcept {
  *this = std::move(other);
}

TextArena& TextArena::operator=(TextArena&& other) noexcept {
  if (this != &other) {
    blocks_ = std::move(other.blocks_);
    used_in_last_ = other.used_in_last_;
    bytes_used_ = other.bytes_used_;
    other.blocks_.clear();
    other.used_in_last_ = kBlockSize;
    other.bytes_used_ = 0;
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
  unsigned char* block = arena.Allocate(static_cast<std::size_t>(text.Length()) + 1);
  block[0] = static_cast<unsigned char>(text.Length());
  CopyFewBytes(block + 1, text.Bytes(), static_cast<std::size_t>(text.Length()));
  return OwnedText(block);
}

std::uint32_t TextArena::AddText(const Str255& text) {
  MakeOwnedText(*this, text);
  // A text never spans two blocks: the last block's number and the offset in it find it.
  const std::size_t offset = used_in_last_ - static_cast<std::size_t>(text.Length()) - 1;
  return static_cast<std::uint32_t>((blocks_.size() - 1) << kOffsetBits | offset);
}

}  // namespace vantrope
