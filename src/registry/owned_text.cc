/*
 * Gives out room by advancing an offset through the arena's current block; texts are then written
 * there.
 */
#include "registry/owned_text.h"

#include <new>

#include "text/fatal_error.h"

namespace vantrope {

unsigned char* TextArena::Room(std::size_t count) {
  // Also true for a new arena's first text, as used_in_last_ starts at kBlockSize; a block's
  // leftover tail stays unused.
  if (used_in_last_ + count > kBlockSize) {
    unsigned char* const block = new (std::nothrow) unsigned char[kBlockSize];
    if (block == nullptr) FailOutOfMemory();
    blocks_.emplace_back(block);
    // Kept apart because blocks_.back() may be an adopted block.
    last_ = block;
    used_in_last_ = 0;
  }
  unsigned char* const room = last_ + used_in_last_;
  used_in_last_ += count;
  return room;
}

const unsigned char* TextArena::AddText(std::string_view text) {
  unsigned char* const copy = Room(text.size() + 1);
  PutText(copy, text);
  return copy;
}

OwnedText MakeOwnedText(TextArena& arena, const Str255& text) {
  return OwnedText(arena.AddText(text.View()));
}

}  // namespace vantrope
