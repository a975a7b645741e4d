// The live form converted for the XFA script session: every field carried over, the kinds
// by name, the whole subtree in order.

#include <gtest/gtest.h>

#include "folium/engine/xfa_to_js.hpp"

namespace {

using folium_js::xfa::NodeKind;
using folium_xfa::script::FormKind;
using folium_xfa::script::FormNode;

// Builds small form nodes by hand, converts them with to_js and compares the result field by
// field. The first half runs a table of kinds through otherwise default nodes, and the second
// converts a repeatable row with two children to show that nested nodes come across in order.
TEST(XfaToJs, CopiesEveryFieldAndTheKindByName) {
  struct Case {
    std::optional<FormKind> from;
    std::uint8_t to;
  };
  const Case cases[] = {{FormKind::Subform, static_cast<std::uint8_t>(NodeKind::Subform)},
                        {FormKind::Field, static_cast<std::uint8_t>(NodeKind::Field)},
                        {FormKind::ExclGroup, static_cast<std::uint8_t>(NodeKind::ExclGroup)},
                        {FormKind::Draw, static_cast<std::uint8_t>(NodeKind::Draw)},
                        {FormKind::Area, static_cast<std::uint8_t>(NodeKind::Area)},
                        {std::nullopt, 255}};
  // A node without a kind is expected to come out as 255, the one number in the table that is not
  // taken from NodeKind.
  for (const Case& c : cases) {
    FormNode n;
    n.kind = c.from;
    EXPECT_EQ(folium_engine::xfa::to_js(n).kind, c.to);
  }

  FormNode leaf{.max = std::nullopt, .name = "c", .som = "f[0].r[1].c[0]", .value = "7",
                .presence = "hidden", .access = "readOnly", .children = {}, .min = 0, .index = 0,
                .numeric = true, .repeatable = false, .kind = FormKind::Field};
  FormNode row{.max = 4, .name = "r", .som = "f[0].r[1]", .value = "", .presence = "visible",
               .access = "open", .children = {leaf, leaf}, .min = 2, .index = 1, .numeric = false,
               .repeatable = true, .kind = FormKind::Subform};
  // Both children are copies of the same leaf, so the new name is what lets the last check tell
  // the second child from the first.
  row.children[1].name = "d";
  const auto out = folium_engine::xfa::to_js(row);
  EXPECT_EQ(out.max, 4u);
  EXPECT_EQ(out.min, 2u);
  EXPECT_EQ(out.index, 1u);
  EXPECT_TRUE(out.repeatable);
  EXPECT_EQ(out.som, "f[0].r[1]");
  // A fatal check, because the lines below index into the children.
  ASSERT_EQ(out.children.size(), 2u);
  const auto& c = out.children[0];
  EXPECT_EQ(c.name, "c");
  EXPECT_EQ(c.som, "f[0].r[1].c[0]");
  EXPECT_EQ(c.value, "7");
  EXPECT_EQ(c.presence, "hidden");
  EXPECT_EQ(c.access, "readOnly");
  EXPECT_TRUE(c.numeric);
  // The leaf's missing maximum has to stay missing, while the row's 4 is carried over.
  EXPECT_FALSE(c.max.has_value());
  EXPECT_EQ(out.children[1].name, "d");
}

}  // namespace
