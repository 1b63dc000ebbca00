// OwnedText and TextArena: the compact, immutable copies of Str255 values that the node
// registry keeps. Each text takes exactly its length + 1 bytes (a length byte, then the
// bytes) inside large blocks of its arena, so that millions of short texts cost no
// allocation of their own. The arena owns the bytes; an OwnedText is a small handle valid
// as long as its arena. A block of such texts made elsewhere (on a parsing thread) can be
// handed to the arena whole, so that its texts are kept without being copied.
// Checked by owned_text_test.cc, and through the registry by node_registry_test.cc and
// fuzz/registry_fuzz.cc; measured by bench/node_registry_bench.cc.
#ifndef VANTROPE_REGISTRY_OWNED_TEXT_H_
#define VANTROPE_REGISTRY_OWNED_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "text/byte_scan.h"
#include "text/str255.h"

namespace vantrope {

class OwnedText {
 public:
  OwnedText() = default;  // the empty text
  explicit OwnedText(const unsigned char* block) : block_(block) {}

  int Length() const { return block_ ? block_[0] : 0; }
  const unsigned char* Bytes() const { return block_ ? block_ + 1 : nullptr; }
  std::string_view View() const {
    return block_ ? std::string_view(reinterpret_cast<const char*>(block_ + 1), block_[0])
                  : std::string_view();
  }
  Str255 ToStr255() const { return Str255::FromView(View()); }
  // The length byte's address: what a caller stores to find the text again.
  const unsigned char* Block() const { return block_; }

 private:
  const unsigned char* block_ = nullptr;
};

// A block of texts, each a length byte and then the bytes, one after another.
using TextBlock = std::unique_ptr<unsigned char[]>;

class TextArena {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // A copy of text (at most 255 bytes), as its length byte's address; ends the run with
  // the out-of-memory report when no memory is left.
  const unsigned char* AddText(std::string_view text);
  // count bytes of room that stay as long as the arena, for texts written there.
  unsigned char* Room(std::size_t count);
  // Keeps block as long as the arena.
  void Adopt(TextBlock block) { blocks_.push_back(std::move(block)); }

 private:
  std::vector<TextBlock> blocks_;  // its own, the last still filled, and adopted ones
  unsigned char* last_ = nullptr;  // the block being filled
  std::size_t used_in_last_ = kBlockSize;
};

// A new OwnedText with the bytes of text, held by arena.
OwnedText MakeOwnedText(TextArena& arena, const Str255& text);

// Writes text at at as a length byte and then the bytes; where the next text goes.
inline unsigned char* PutText(unsigned char* at, std::string_view text) {
  at[0] = static_cast<unsigned char>(text.size());
  CopyFewBytes(at + 1, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return at + 1 + text.size();
}

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_OWNED_TEXT_H_
