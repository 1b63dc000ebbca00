#include "registry/owned_text.h"

#include <new>

#include "text/byte_scan.h"
#include "text/fatal_error.h"

namespace vantrope {

const unsigned char* TextArena::AddText(std::string_view text) {
  const std::size_t count = text.size() + 1;
  if (used_in_last_ + count > kBlockSize) {
    unsigned char* const block = new (std::nothrow) unsigned char[kBlockSize];
    if (block == nullptr) FailOutOfMemory();
    blocks_.emplace_back(block);
    last_ = block;
    used_in_last_ = 0;
  }
  unsigned char* const copy = last_ + used_in_last_;
  used_in_last_ += count;
  copy[0] = static_cast<unsigned char>(text.size());
  CopyFewBytes(copy + 1, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return copy;
}

OwnedText MakeOwnedText(TextArena& arena, const Str255& text) {
  return OwnedText(arena.AddText(text.View()));
}

}  // namespace vantrope
