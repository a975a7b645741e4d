#pragma once
// Memory for the small records a walk of a page tree makes: a skim, its values and a page
// entry for every page, about 270 bytes a page in three pieces. Taken from the general heap,
// a walk of 50,000 pages touched some 6,000 fresh pages of memory one fault at a time, and
// each fault cost more than the work the walk did on that page. A walk carves its records
// from blocks of its own instead: small ones first, so that a short document's walk holds
// little, then blocks of 2 MiB on a 2 MiB boundary, which the system may back with one huge
// page each (one fault for 2 MiB).
//
// A record is freed by counting it out of its block: the block goes back to the system
// with its last record once the walk that carved it has ended. Space a freed record held is
// not used again until then; a walk's records are mostly freed together, with its document.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace folium_model::detail {

class RecordArena {
 public:
  // Blocks start at this size and double up to `BLOCK_MAX`, each aligned to `BLOCK_MAX` so
  // that a record finds its block by its address alone.
  static constexpr std::size_t BLOCK_MIN = std::size_t{64} << 10;
  static constexpr std::size_t BLOCK_MAX = std::size_t{2} << 20;
  // A larger piece gets a block of its own.
  static constexpr std::size_t LARGEST_CARVED = std::size_t{4} << 10;

  RecordArena() = default;
  ~RecordArena();
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;

  // The records to come will take about `bytes` from here: a walk that expects many goes on
  // to the largest blocks at once, and the block its last records go into is cut to their
  // size and paged in at once instead of being made a huge page (which is resident whole,
  // however little of it the records fill). Told again as the records come, the newest
  // stands.
  void expect(std::size_t bytes);
  // The bytes carved so far, their alignment included.
  std::size_t carved_bytes() const { return carved_bytes_; }
  // `align` at most that of the heap's pieces. Throws std::bad_alloc when the system gives
  // no memory.
  void* allocate(std::size_t bytes, std::size_t align);
  // `bytes` as given to `allocate`; from any thread, the arena gone or not.
  static void deallocate(void* piece, std::size_t bytes) noexcept;

  // Blocks mapped and not yet given back, over every arena (for tests).
  static std::size_t blocks_alive();

  // Makes `arena` the one `InUseAllocator` carves from on this thread while it lives; the
  // arena it replaced comes back after it.
  class InUse {
   public:
    explicit InUse(RecordArena& arena) noexcept : previous_(std::exchange(t_in_use, &arena)) {}
    ~InUse() { t_in_use = previous_; }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

   private:
    RecordArena* previous_;
  };
  // The arena in use on this thread, or null.
  static RecordArena* in_use() noexcept { return t_in_use; }

  // A block's header, at its start.
  struct Block;

 private:
  Block* block_ = nullptr;
  std::size_t used_ = 0;    // bytes of the current block carved, its header included
  std::size_t carved_ = 0;  // records carved from the current block
  static inline thread_local RecordArena* t_in_use = nullptr;
  std::size_t next_size_ = BLOCK_MIN;
  std::size_t carved_bytes_ = 0;
  std::size_t expected_ = 0;  // bytes still expected past the blocks made so far
  bool expecting_ = false;    // whether `expect` was told

  void retire() noexcept;
};

// An allocator over a walk's arena, for `std::allocate_shared`.
template <class T>
class ArenaAllocator {
 public:
  using value_type = T;
  static_assert(alignof(T) <= alignof(std::max_align_t),
                "records carved at most as aligned as the heap's");
  explicit ArenaAllocator(RecordArena& arena) noexcept : arena_(&arena) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& other) noexcept  // NOLINT(google-explicit-constructor)
      : arena_(other.arena()) {}
  T* allocate(std::size_t n) {
    return static_cast<T*>(arena_->allocate(n * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { RecordArena::deallocate(p, n * sizeof(T)); }
  RecordArena* arena() const noexcept { return arena_; }
  friend bool operator==(const ArenaAllocator& a, const ArenaAllocator& b) {
    return a.arena_ == b.arena_;
  }

 private:
  RecordArena* arena_;
};

// An allocator over the arena in use on the thread (`RecordArena::InUse`), for
// `std::allocate_shared`. It holds nothing, so the control block of a record made through it
// holds no pointer to the arena: a walk makes two records a page. Allocating with no arena
// in use throws std::bad_alloc.
template <class T>
class InUseAllocator {
 public:
  using value_type = T;
  using is_always_equal = std::true_type;
  static_assert(alignof(T) <= alignof(std::max_align_t),
                "records carved at most as aligned as the heap's");
  InUseAllocator() noexcept = default;
  template <class U>
  InUseAllocator(const InUseAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t n) {
    RecordArena* arena = RecordArena::in_use();
    if (arena == nullptr) throw std::bad_alloc();
    return static_cast<T*>(arena->allocate(n * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { RecordArena::deallocate(p, n * sizeof(T)); }
  friend bool operator==(const InUseAllocator&, const InUseAllocator&) { return true; }
};

// `count` values of T, made in a walk's arena or, without one, on the heap; destroyed and
// freed with the holder.
template <class T>
class ArenaArray {
 public:
  ArenaArray() = default;
  static_assert(alignof(T) <= alignof(std::max_align_t),
                "records carved at most as aligned as the heap's");
  ArenaArray(std::size_t count, RecordArena* arena) : count_(count), arena_(arena != nullptr) {
    if (count == 0) return;
    void* raw =
        arena ? arena->allocate(count * sizeof(T), alignof(T)) : ::operator new(count * sizeof(T));
    items_ = static_cast<T*>(raw);
    for (std::size_t i = 0; i < count; ++i) ::new (static_cast<void*>(items_ + i)) T();
  }
  ~ArenaArray() { reset(); }
  ArenaArray(const ArenaArray&) = delete;
  ArenaArray& operator=(const ArenaArray&) = delete;
  ArenaArray(ArenaArray&& other) noexcept
      : items_(std::exchange(other.items_, nullptr)),
        count_(std::exchange(other.count_, 0)),
        arena_(other.arena_) {}
  ArenaArray& operator=(ArenaArray&& other) noexcept {
    if (this != &other) {
      reset();
      items_ = std::exchange(other.items_, nullptr);
      count_ = std::exchange(other.count_, 0);
      arena_ = other.arena_;
    }
    return *this;
  }

  T& operator[](std::size_t i) { return items_[i]; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  std::size_t size() const { return count_; }

 private:
  void reset() noexcept {
    if (items_ == nullptr) return;
    std::destroy_n(items_, count_);
    if (arena_)
      RecordArena::deallocate(items_, count_ * sizeof(T));
    else
      ::operator delete(items_);
    items_ = nullptr;
    count_ = 0;
  }

  T* items_ = nullptr;
  std::size_t count_ = 0;
  bool arena_ = false;
};

}  // namespace folium_model::detail
