// Comparing two stores' edits number by number: what counts as the same edit, the numbers
// visited and their order, and stopping part way.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "folium/cos/slot_diff.hpp"

namespace {

using folium_cos::document::each_differing_slot;
using folium_cos::document::SharedObject;
using folium_cos::document::Slot;
using folium_cos::object::Object;
using Slots = std::map<std::uint32_t, Slot>;

// kOne and kOneAgain hold equal values in separate allocations, so the cases below can tell a
// comparison of pointers from one of values.
const SharedObject kOne = std::make_shared<const Object>(Object(std::int64_t{1}));
const SharedObject kOneAgain = std::make_shared<const Object>(Object(std::int64_t{1}));
const SharedObject kTwo = std::make_shared<const Object>(Object(std::int64_t{2}));

// Moving the pointer in keeps the object itself shared: two calls with kOne give slots that point
// at one object, which is what makes them the same edit.
Slot live(SharedObject object, std::uint16_t gen = 0) { return {Slot::Kind::Live, gen, std::move(object)}; }
// A freed slot has no object, so two of them can differ only in generation.
Slot freed(std::uint16_t gen) { return {Slot::Kind::Free, gen, nullptr}; }

// The visitor never asks to stop, so the walk must report that it ran to the end. The numbers are
// kept in visiting order, which lets a case check the order as well as the set.
std::vector<std::uint32_t> differing(const Slots& a, const Slots& b) {
  std::vector<std::uint32_t> out;
  EXPECT_TRUE(each_differing_slot(a, b, [&](std::uint32_t num) {
    out.push_back(num);
    return true;
  }));
  return out;
}

TEST(SlotDiff, NumbersEditedInOneStoreOrDifferently) {
  const struct {
    const char* what;
    Slots a, b;
    std::vector<std::uint32_t> want;
  } cases[] = {
      {"nothing edited", {}, {}, {}},
      {"the same object stored under both", {{4, live(kOne)}}, {{4, live(kOne)}}, {}},
      {"the same edit freeing a number", {{4, freed(1)}}, {{4, freed(1)}}, {}},
      {"edited in the first only", {{2, live(kOne)}, {9, freed(1)}}, {}, {2, 9}},
      {"edited in the second only", {}, {{3, live(kTwo)}}, {3}},
      {"an equal value stored apart", {{4, live(kOne)}}, {{4, live(kOneAgain)}}, {4}},
      {"another value", {{4, live(kOne)}}, {{4, live(kTwo)}}, {4}},
      {"another generation", {{4, live(kOne, 0)}}, {{4, live(kOne, 1)}}, {4}},
      {"stored in one and freed in the other", {{4, live(kOne, 1)}}, {{4, freed(1)}}, {4}},
      {"freed to other generations", {{4, freed(1)}}, {{4, freed(2)}}, {4}},
      {"interleaved, in increasing order",
       {{1, live(kOne)}, {3, live(kOne)}, {5, live(kTwo)}, {8, freed(1)}},
       {{2, live(kTwo)}, {3, live(kOne)}, {5, live(kOne)}, {6, freed(1)}},
       {1, 2, 5, 6, 8}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(differing(c.a, c.b), c.want) << c.what;
    // Swapping the stores must change neither the numbers nor their order.
    EXPECT_EQ(differing(c.b, c.a), c.want) << c.what << " (the other way round)";
  }
}

TEST(SlotDiff, AVisitThatSaysStopEndsTheWalk) {
  const Slots a{{1, live(kOne)}, {2, live(kOne)}, {3, live(kOne)}, {4, live(kOne)}};
  std::vector<std::uint32_t> seen;
  // Number 1 is only in the first store, so it is seen and the walk goes on. Number 2 holds the
  // same object in both and is passed over. Number 3 makes the count 2, the visitor returns false,
  // and 4 is never reached.
  const bool whole = each_differing_slot(a, Slots{{2, live(kOne)}}, [&](std::uint32_t num) {
    seen.push_back(num);
    return seen.size() < 2;
  });
  EXPECT_FALSE(whole);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 3}));
}

}  // namespace
