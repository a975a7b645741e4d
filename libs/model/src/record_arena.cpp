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

}  // namespace

struct RecordArena::Block {
  std::atomic<std::size_t> refs{ARENA_HOLD};
  std::size_t size = 0;
};

namespace {

// The header's room, so that every piece after it keeps its alignment.
constexpr std::size_t HEADER = 64;
static_assert(sizeof(RecordArena::Block) <= HEADER);

// `huge`: the block may become one huge page.
void* map_block(std::size_t size, bool huge) {
#if defined(FOLIUM_ARENA_ASAN)
  // Under the address checker the blocks come from its heap, so that it sees what they hold
  // (the leak check looks through them) and what is read outside a live record.
  (void)huge;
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
  // the system has none to give, the block is paged as any other memory.
  if (huge && size == RecordArena::BLOCK_MAX)
    (void)madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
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
  expected_ = bytes;
  expecting_ = true;
}

void* RecordArena::allocate(std::size_t bytes, std::size_t align) {
  if (bytes > LARGEST_CARVED) return ::operator new(bytes);
  std::size_t at = (used_ + align - 1) & ~(align - 1);
  if (block_ == nullptr || at + bytes > block_->size) {
    retire();
    const std::size_t size = next_size_;
    // A block the expected records fill is worth its one fault; the one the last of them
    // leave partly empty is paged as they reach into it (a huge page would be resident whole).
    const bool huge = !expecting_ || expected_ >= size;
    expected_ -= std::min(expected_, size);
    void* raw = map_block(size, huge);
    if (raw == nullptr) throw std::bad_alloc();
    block_ = ::new (raw) Block();
    block_->size = size;
    live_blocks.fetch_add(1, std::memory_order_relaxed);
    next_size_ = std::min(next_size_ * 2, BLOCK_MAX);
    at = HEADER;
  }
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
