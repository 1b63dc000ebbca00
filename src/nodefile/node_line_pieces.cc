#include "nodefile/node_line_pieces.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/worker_threads.h"
#include "text/fatal_error.h"
#include "text/str255.h"

namespace vantrope {
namespace {

constexpr std::size_t kLongestLine = Str255::kCapacity + 2;

struct Piece {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t length = 0;
  std::int64_t ready = -1;  // the number of the piece the bytes hold, once formatted
};

// Formats entries first to end - 1 into out; the byte count.
std::size_t FormatRange(const NodeRegistry& registry, const NodeLineTemplate& line_template,
                        std::int32_t first, std::int32_t end, unsigned char* out) {
  struct Place {
    const NodeLineTemplate& line_template;
    unsigned char* next;
  } place{line_template, out};
  // One reference captured: the action fits in std::function's own room, no allocation.
  registry.WalkRange(first, end, [&place](const NodeEntry& entry) {
    const int length = place.line_template.FormatInto(entry, place.next);
    place.next[length] = '\r';
    place.next[length + 1] = '\n';
    place.next += length + 2;
  });
  return static_cast<std::size_t>(place.next - out);
}

}  // namespace

// Pieces go round the ring: a formatting thread takes the next piece number once its place
// is free (the piece a ring's length before it handed on) and formats it there; the
// calling thread hands them on in order, which frees their places, and formats one too
// while the next to hand on is not ready.
class NodeLinePieces::Ring {
 public:
  Ring(const NodeRegistry& registry, const NodeLineTemplate& line_template,
       const PieceLayout& layout)
      : registry_(registry),
        line_template_(line_template),
        entries_(registry.EntryCount()),
        per_piece_(layout.entries_per_piece < 1 ? 1 : layout.entries_per_piece),
        pieces_((entries_ + per_piece_ - 1) / per_piece_),
        formatters_wanted_(layout.formatters < 0 ? 0 : layout.formatters),
        ring_(static_cast<std::size_t>(formatters_wanted_) * 2 + 2) {
    for (Piece& piece : ring_) {
      piece.bytes.reset(
          new (std::nothrow) unsigned char[static_cast<std::size_t>(per_piece_) * kLongestLine]);
      if (!piece.bytes) FailOutOfMemory();
    }
  }
  ~Ring() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    place_free_.notify_all();
    formatters_.Join();
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  bool Run(const std::function<bool(const unsigned char*, std::size_t)>& write) {
    // Those the system does not give leave their share to the others and this thread.
    formatters_.Start(formatters_wanted_, [this](int) { FormatPieces(); });
    std::unique_lock<std::mutex> lock(mutex_);
    for (std::int64_t number = 0; number < pieces_; ++number) {
      Piece& piece = ring_[static_cast<std::size_t>(number) % ring_.size()];
      // Until the piece is ready, this thread formats one of those due too.
      while (piece.ready != number) {
        if (CanTakeOne()) {
          FormatNext(lock);
        } else {
          formatted_.wait(lock);
        }
      }
      lock.unlock();
      const bool written = write(piece.bytes.get(), piece.length);
      lock.lock();
      handed_on_ = number + 1;
      if (!written) {
        stopping_ = true;
        return false;  // the destructor wakes every formatter to stop
      }
      // One place is free, for one formatter: waking them all cost the writing thread a
      // futex broadcast and a crowd at the lock for every piece.
      lock.unlock();
      place_free_.notify_one();
      lock.lock();
    }
    return true;
  }

 private:
  // With the lock held: whether a piece is left to take and its place is free.
  bool CanTakeOne() const {
    return taken_ < pieces_ && taken_ - handed_on_ < static_cast<std::int64_t>(ring_.size());
  }

  // Takes the next piece and formats it with the lock let go; called and returns with the
  // lock held.
  void FormatNext(std::unique_lock<std::mutex>& lock) {
    const std::int64_t number = taken_++;
    Piece& piece = ring_[static_cast<std::size_t>(number) % ring_.size()];
    lock.unlock();
    const auto first = static_cast<std::int32_t>(number * per_piece_);
    const std::int32_t end = entries_ - first < per_piece_ ? entries_ : first + per_piece_;
    const std::size_t length =
        FormatRange(registry_, line_template_, first, end, piece.bytes.get());
    lock.lock();
    piece.length = length;
    piece.ready = number;
    formatted_.notify_one();
  }

  void FormatPieces() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      place_free_.wait(lock, [&] { return stopping_ || taken_ >= pieces_ || CanTakeOne(); });
      if (stopping_ || taken_ >= pieces_) return;
      FormatNext(lock);
    }
  }

  const NodeRegistry& registry_;
  const NodeLineTemplate& line_template_;
  const std::int32_t entries_;
  const std::int32_t per_piece_;
  const std::int64_t pieces_;
  const int formatters_wanted_;
  std::vector<Piece> ring_;
  platform::WorkerThreads formatters_;
  std::mutex mutex_;
  std::condition_variable formatted_;
  std::condition_variable place_free_;
  // Counts of pieces, ever growing: taken to be formatted, handed on by the calling thread.
  std::int64_t taken_ = 0;
  std::int64_t handed_on_ = 0;
  bool stopping_ = false;
};

NodeLinePieces::NodeLinePieces(const NodeRegistry& registry, const NodeLineTemplate& line_template,
                               const PieceLayout& layout)
    : ring_(std::make_unique<Ring>(registry, line_template, layout)) {}

NodeLinePieces::~NodeLinePieces() = default;

bool NodeLinePieces::WriteAll(
    const std::function<bool(const unsigned char* bytes, std::size_t count)>& write) {
  return ring_->Run(write);
}

}  // namespace vantrope
