#include "record_arena.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using folium_model::detail::ArenaAllocator;
using folium_model::detail::ArenaArray;
using folium_model::detail::InUseAllocator;
using folium_model::detail::RecordArena;

// A record as the walk makes them: a few words with a destructor that must run.
struct Record {
  explicit Record(std::uint64_t v, std::atomic<int>* destroyed)
      : value(v), destroyed_count(destroyed) {}
  ~Record() { ++*destroyed_count; }
  std::uint64_t value;
  std::atomic<int>* destroyed_count;
  std::array<std::uint64_t, 6> padding{};
};

// Blocks go back to the system only once the arena has ended and their last record is gone,
// whichever of the two comes last, and records never share bytes, whatever their sizes.
TEST(RecordArena, BlocksOutliveTheArenaUntilTheirLastRecordAndPiecesNeverOverlap) {
  const std::size_t before = RecordArena::blocks_alive();
  std::atomic<int> destroyed{0};
  std::vector<std::shared_ptr<const Record>> records;
  struct Piece {
    unsigned char* at;
    std::size_t bytes;
  };
  std::vector<Piece> pieces;
  {
    RecordArena arena;
    // Enough records to fill several of the growing blocks.
    for (std::uint64_t i = 0; i < 20000; ++i)
      records.push_back(
          std::allocate_shared<const Record>(ArenaAllocator<Record>(arena), i, &destroyed));
    // Pieces of odd sizes and alignments between them, one too large to be carved.
    for (const std::size_t bytes : {1, 7, 8, 40, 100, 4096, 4097, 20000}) {
      for (const std::size_t align : {1, 8, 16}) {
        auto* at = static_cast<unsigned char*>(arena.allocate(bytes, align));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % align, 0u) << bytes << "/" << align;
        std::memset(at, static_cast<int>(pieces.size() & 0xFF), bytes);
        pieces.push_back({at, bytes});
      }
    }
    EXPECT_GT(RecordArena::blocks_alive(), before + 1);
    // A record freed while its arena carves on leaves the other records as they were.
    records[5].reset();
    EXPECT_EQ(destroyed, 1);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto fill = static_cast<unsigned char>(i & 0xFF);
    for (std::size_t b = 0; b < pieces[i].bytes; ++b)
      ASSERT_EQ(pieces[i].at[b], fill) << "piece " << i << " overwritten at " << b;
    RecordArena::deallocate(pieces[i].at, pieces[i].bytes);
  }
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i]) {
      EXPECT_EQ(records[i]->value, i);
    }
  EXPECT_GT(RecordArena::blocks_alive(), before);
  records.clear();
  EXPECT_EQ(destroyed, 20000);
  EXPECT_EQ(RecordArena::blocks_alive(), before);
}

// Readers on other threads hold a walk's pages and let go of them there.
TEST(RecordArena, RecordsFreedOnOtherThreadsGiveTheirBlocksBack) {
  const std::size_t before = RecordArena::blocks_alive();
  std::atomic<int> destroyed{0};
  std::vector<std::shared_ptr<const Record>> halves[2];
  {
    RecordArena arena;
    arena.expect(std::size_t{4} << 20);  // the largest blocks at once
    for (std::uint64_t i = 0; i < 40000; ++i)
      halves[i % 2].push_back(
          std::allocate_shared<const Record>(ArenaAllocator<Record>(arena), i, &destroyed));
  }
  std::thread a([&] { halves[0].clear(); });
  std::thread b([&] { halves[1].clear(); });
  a.join();
  b.join();
  EXPECT_EQ(destroyed, 40000);
  EXPECT_EQ(RecordArena::blocks_alive(), before);
}

// Records made through the allocator that holds nothing are carved from the arena in use on
// their thread, the arena a nested use replaced comes back after it, and with none in use
// nothing is made.
TEST(RecordArena, RecordsOfTheArenaInUseAreCarvedFromItsBlocks) {
  const std::size_t before = RecordArena::blocks_alive();
  std::atomic<int> destroyed{0};
  std::vector<std::shared_ptr<const Record>> records;
  const auto make = [&](std::uint64_t i) {
    records.push_back(std::allocate_shared<const Record>(InUseAllocator<Record>(), i, &destroyed));
  };
  static_assert(std::is_empty_v<InUseAllocator<Record>>);
  EXPECT_EQ(RecordArena::in_use(), nullptr);
  EXPECT_THROW(make(0), std::bad_alloc);
  {
    RecordArena outer;
    const RecordArena::InUse use_outer(outer);
    EXPECT_EQ(RecordArena::in_use(), &outer);
    make(1);
    {
      RecordArena inner;
      const RecordArena::InUse use_inner(inner);
      EXPECT_EQ(RecordArena::in_use(), &inner);
      make(2);
    }
    EXPECT_EQ(RecordArena::in_use(), &outer);
    for (std::uint64_t i = 3; i < 3000; ++i) make(i);
    EXPECT_GE(RecordArena::blocks_alive(), before + 2);
  }
  EXPECT_EQ(RecordArena::in_use(), nullptr);
  // Both arenas have ended: their blocks stay while the records hold them.
  EXPECT_GE(RecordArena::blocks_alive(), before + 2);
  std::thread other([&] { EXPECT_EQ(RecordArena::in_use(), nullptr); });
  other.join();
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i]->value, i + 1);
  records.clear();
  EXPECT_EQ(destroyed, 2999);
  EXPECT_EQ(RecordArena::blocks_alive(), before);
}

// Expectations told and told again while records come (more, fewer, none left, past them all)
// change only how blocks are paged in: every piece is carved whole and apart, and the bytes
// carved count each piece with its alignment.
TEST(RecordArena, ExpectationsToldAgainKeepEveryPieceWhole) {
  const std::size_t before = RecordArena::blocks_alive();
  {
    RecordArena arena;
    arena.expect(std::size_t{3} << 20);
    std::vector<std::pair<unsigned char*, std::size_t>> pieces;
    std::size_t carved = 0;
    for (std::size_t i = 0; i < 40000; ++i) {
      if (i % 5000 == 0) arena.expect((i / 5000 % 3) * (std::size_t{1} << 19));
      const std::size_t bytes = 24 + i % 200;
      const std::size_t was = arena.carved_bytes();
      auto* at = static_cast<unsigned char*>(arena.allocate(bytes, 8));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % 8, 0u);
      EXPECT_GE(arena.carved_bytes(), was + bytes);
      carved += bytes;
      std::memset(at, static_cast<int>(i & 0xFF), bytes);
      pieces.emplace_back(at, bytes);
    }
    EXPECT_GE(arena.carved_bytes(), carved);
    EXPECT_LT(arena.carved_bytes(), carved + 8 * pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      for (std::size_t b = 0; b < pieces[i].second; ++b)
        ASSERT_EQ(pieces[i].first[b], static_cast<unsigned char>(i & 0xFF)) << i << "/" << b;
      RecordArena::deallocate(pieces[i].first, pieces[i].second);
    }
  }
  EXPECT_EQ(RecordArena::blocks_alive(), before);
}

// An array of values in an arena or on the heap: made, moved and destroyed the same way.
TEST(RecordArena, ArraysInAnArenaOrOnTheHeapDestroyTheirValues) {
  const std::size_t before = RecordArena::blocks_alive();
  RecordArena arena;
  for (RecordArena* where : {&arena, static_cast<RecordArena*>(nullptr)}) {
    ArenaArray<std::string> strings(3, where);
    strings[0] = "a value longer than a short string's own room";
    strings[2] = "short";
    ArenaArray<std::string> moved(std::move(strings));
    EXPECT_EQ(strings.size(), 0u);
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0], "a value longer than a short string's own room");
    EXPECT_EQ(moved[1], "");
    moved = ArenaArray<std::string>(1, where);
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_EQ(ArenaArray<std::string>(0, where).size(), 0u);
  }
  EXPECT_LE(RecordArena::blocks_alive(), before + 1);
}

}  // namespace
