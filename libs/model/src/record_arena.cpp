#include "record_arena.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FOLIUM_ARENA_ASAN 1
#endif

namespace folium_model::detail {

namespace {

std::atomic<std::size_t> live_blocks{0};

// Stands for the arena's own hold on its current block: the records carved from a block
// are counted once, when the arena lets go of it, instead of one count each.
constexpr std::size_t ARENA_HOLD = std::size_t{1} << 62;

// The block the last expected records go into takes a sixteenth more than expected (at least
// a sixteenth of a block), in steps of 64 KiB.
constexpr std::size_t TAIL_ROOM = 16;
constexpr std::size_t TAIL_STEP = std::size_t{64} << 10;

}  // namespace

struct RecordArena::Block {
  std::atomic<std::size_t> refs{ARENA_HOLD};
  std::size_t size = 0;
};

namespace {

// The header's room, so that every piece after it keeps its alignment.
constexpr std::size_t HEADER = 64;
static_assert(sizeof(RecordArena::Block) <= HEADER);

// How a new block's memory is paged in.
enum class Paging : std::uint8_t {
  Huge,       // a block of the largest size may become one huge page: one fault for 2 MiB
  Populated,  // every page at once, in one call
};

void* map_block(std::size_t size, Paging paging) {
#if defined(FOLIUM_ARENA_ASAN)
  // Under the address checker the blocks come from its heap, so that it sees what they hold
  // (the leak check looks through them) and what is read outside a live record.
  (void)paging;
  void* at = nullptr;
  if (posix_memalign(&at, RecordArena::BLOCK_MAX, size) != 0) return nullptr;
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(at) + HEADER, size - HEADER);
  return at;
#else
  // Mapped with room to cut an aligned block out of it.
  const std::size_t span = size + RecordArena::BLOCK_MAX;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned =
      (start + RecordArena::BLOCK_MAX - 1) & ~(std::uintptr_t{RecordArena::BLOCK_MAX} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + span;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  // A block of the largest size may become one huge page: one fault instead of 512. Where
  // the system has none to give, or cannot populate a block at once, the block is paged as
  // any other memory.
  if (paging == Paging::Huge && size == RecordArena::BLOCK_MAX)
    (void)madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
  if (paging == Paging::Populated)
    (void)madvise(reinterpret_cast<void*>(aligned), size, MADV_POPULATE_WRITE);
#endif
  return reinterpret_cast<void*>(aligned);
#endif
}

void unmap_block(RecordArena::Block* block) {
  const std::size_t size = block->size;
  block->~Block();
#if defined(FOLIUM_ARENA_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<char*>(block) + HEADER, size - HEADER);
  std::free(block);
#else
  munmap(block, size);
#endif
  live_blocks.fetch_sub(1, std::memory_order_relaxed);
}

void release(RecordArena::Block* block, std::size_t count) {
  if (block->refs.fetch_sub(count, std::memory_order_acq_rel) == count) unmap_block(block);
}

}  // namespace

RecordArena::~RecordArena() { retire(); }

void RecordArena::retire() noexcept {
  if (block_ == nullptr) return;
  // The hold goes; what stays counted is the records still alive.
  release(block_, ARENA_HOLD - carved_);
  block_ = nullptr;
  used_ = 0;
  carved_ = 0;
}

void RecordArena::expect(std::size_t bytes) {
  if (bytes >= BLOCK_MAX / 2) next_size_ = BLOCK_MAX;
  const std::size_t room = block_ ? block_->size - used_ : 0;
  expected_ = bytes > room ? bytes - room : 0;
  expecting_ = true;
}

void* RecordArena::allocate(std::size_t bytes, std::size_t align) {
  if (bytes > LARGEST_CARVED) return ::operator new(bytes);
  std::size_t at = (used_ + align - 1) & ~(align - 1);
  if (block_ == nullptr || at + bytes > block_->size) {
    retire();
    std::size_t size = next_size_;
    // A block the expected records fill, or mostly fill, may be one huge page. The block the
    // last expected records go into (or one past all they were expected to take), when they
    // leave most of it empty, is cut to what they are expected to take, with some room, and
    // paged in at once: a huge page would be resident whole, however little of it they fill,
    // and a fault for each page of it costs more than the walk's work on that page.
    Paging paging = Paging::Huge;
    if (expecting_ && expected_ < size / 2) {
      const std::size_t wanted =
          HEADER + std::max(expected_ + expected_ / TAIL_ROOM, size / TAIL_ROOM);
      size = std::min(size, (wanted + TAIL_STEP - 1) & ~(TAIL_STEP - 1));
      paging = Paging::Populated;
    }
    expected_ -= std::min(expected_, size);
    void* raw = map_block(size, paging);
    if (raw == nullptr) throw std::bad_alloc();
    block_ = ::new (raw) Block();
    block_->size = size;
    live_blocks.fetch_add(1, std::memory_order_relaxed);
    next_size_ = std::min(next_size_ * 2, BLOCK_MAX);
    at = HEADER;
  }
  carved_bytes_ += at + bytes - used_;
  used_ = at + bytes;
  ++carved_;
  char* piece = reinterpret_cast<char*>(block_) + at;
#if defined(FOLIUM_ARENA_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(piece, bytes);
#endif
  return piece;
}

void RecordArena::deallocate(void* piece, std::size_t bytes) noexcept {
  if (piece == nullptr) return;
  if (bytes > LARGEST_CARVED) {
    ::operator delete(piece);
    return;
  }
  auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(piece) &
                                         ~(std::uintptr_t{BLOCK_MAX} - 1));
#if defined(FOLIUM_ARENA_ASAN)
  ASAN_POISON_MEMORY_REGION(piece, bytes);
#endif
  release(block, 1);
}

std::size_t RecordArena::blocks_alive() { return live_blocks.load(std::memory_order_relaxed); }

}  // namespace folium_model::detail
