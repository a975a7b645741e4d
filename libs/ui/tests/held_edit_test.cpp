// The held edit reads like an optional edit: what each kind of assignment leaves, copies
// that own their edit, and comparisons with edits and optional edits.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/ui/shared/held_edit.hpp"

namespace {

using folium_engine::Edit;
using folium_ui::HeldEdit;

// The two sample edits are of different types, so a holder that kept its old edit after an
// assignment could not pass for one that took the new edit.
const Edit kRotate{Edit::RotatePages{{0}, 90}};
const Edit kDelete{Edit::DeletePages{{1, 2}}};

TEST(HeldEdit, EachAssignmentLeavesTheEditItNames) {
  // Each row pairs one way of assigning with the content it must leave, std::nullopt standing for
  // an empty holder.
  struct Case {
    std::string name;
    std::function<void(HeldEdit&)> assign;
    std::optional<Edit> held;
  };
  const std::vector<Case> cases{
      {"an edit", [](HeldEdit& h) { h = kDelete; }, kDelete},
      {"a moved edit", [](HeldEdit& h) { h = Edit(kDelete); }, kDelete},
      {"one edit type", [](HeldEdit& h) { h = Edit::DeletePages{{1, 2}}; }, kDelete},
      {"an optional edit", [](HeldEdit& h) { h = std::optional<Edit>(kDelete); }, kDelete},
      {"an empty optional", [](HeldEdit& h) { h = std::optional<Edit>(); }, std::nullopt},
      {"nothing", [](HeldEdit& h) { h = std::nullopt; }, std::nullopt},
      {"an empty holder", [](HeldEdit& h) { h = HeldEdit(); }, std::nullopt},
      {"reset", [](HeldEdit& h) { h.reset(); }, std::nullopt},
  };
  for (const auto& c : cases) {
    // Over an empty holder and over one already holding another edit.
    for (const bool full : {false, true}) {
      HeldEdit h;
      // With full set, the holder starts on kRotate, which no row expects, so an assignment that
      // did nothing fails here even where the empty start would hide it.
      if (full) h = kRotate;
      c.assign(h);
      EXPECT_EQ(h.has_value(), c.held.has_value()) << c.name << " full=" << full;
      EXPECT_EQ(static_cast<bool>(h), c.held.has_value()) << c.name;
      // The checks above don't stop the test on a mismatch, so both sides are tested again before
      // either is dereferenced.
      if (c.held && h) {
        EXPECT_EQ(*h, *c.held) << c.name;
      }
      EXPECT_TRUE(h == c.held) << c.name;
    }
  }
}

TEST(HeldEdit, CopiesOwnTheirEdit) {
  HeldEdit a = kRotate;
  HeldEdit b = a;
  b = kDelete;
  EXPECT_EQ(*a, kRotate);
  EXPECT_EQ(*b, kDelete);
  a = b;
  // Emptying the source after the copy shows that a has an edit of its own: with shared storage, a
  // would lose kDelete here.
  b.reset();
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, kDelete);
  // The extra parentheses keep the comma in {1, 2} from splitting the macro's argument.
  EXPECT_EQ(a->get_if<Edit::DeletePages>()->pages, (Edit::DeletePages{{1, 2}}.pages));
  const HeldEdit empty;
  HeldEdit c = empty;
  EXPECT_FALSE(c);
  c = a;
  // Going through a reference assigns c to itself without writing c = c, which some compilers warn
  // about. The edit must survive it.
  const HeldEdit& same = c;
  c = same;
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, kDelete);
}

TEST(HeldEdit, ComparesAsTheEditItHolds) {
  const HeldEdit empty;
  const HeldEdit rotate = kRotate;
  EXPECT_TRUE(empty == HeldEdit());
  EXPECT_TRUE(rotate == HeldEdit(kRotate));
  // An empty holder and a full one differ whichever side each is on, so both orders are checked.
  EXPECT_FALSE(rotate == empty);
  EXPECT_FALSE(empty == rotate);
  EXPECT_TRUE(rotate == kRotate);
  EXPECT_FALSE(rotate == kDelete);
  EXPECT_FALSE(empty == kRotate);
  EXPECT_TRUE(empty == std::optional<Edit>());
  EXPECT_FALSE(rotate == std::optional<Edit>());
  EXPECT_TRUE(rotate == std::optional<Edit>(kRotate));
  EXPECT_FALSE(empty == std::optional<Edit>(kRotate));
}

}  // namespace
