/*
 * Checks how an icon set rewrites SVG text and answers lookups by name, how broken UTF-8 is
 * repaired, and which look a button takes when several states hold at once. Each test builds its
 * own small set or style, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "loom/ui/buttons/icon_button_style.hpp"
#include "loom/ui/icons/svg_icon_set.hpp"

namespace loom_ui::icons {
namespace {

// The span only views the characters; the constants below are string literals, so they outlive
// every set built here.
std::span<const unsigned char> bytes(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

constexpr std::string_view kDot =
    R"(<svg stroke="currentColor" stroke-width="2"><circle fill="currentColor"/></svg>)";
constexpr std::string_view kSquare = R"(<svg stroke="currentColor" stroke-width="2"><rect/></svg>)";
constexpr std::string_view kSquareLater = R"(<svg stroke="currentColor"><rect rx="2"/></svg>)";

TEST(SvgIconSet, RecoloursReplacesTheStrokeWidthAndALaterDuplicateWins) {
  const IconEntry icons[] = {
      {"dot", bytes(kDot)}, {"square", bytes(kSquare)}, {"square", bytes(kSquareLater)}};
  SvgIconSet set(icons, "#ffffff", "1.75", "bytes://icons/", "square");
  // Three entries but two names: the second "square" replaces the first.
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(*set.source("dot").bytes,
            R"(<svg stroke="#ffffff" stroke-width="1.75"><circle fill="#ffffff"/></svg>)");
  // The winning entry has no stroke-width, and none is added.
  EXPECT_EQ(*set.source("square").bytes, R"(<svg stroke="#ffffff"><rect rx="2"/></svg>)");

  SvgIconSet plain(icons, "red", std::nullopt, "p/", "square");
  EXPECT_NE(plain.source("dot").bytes->find(R"(stroke-width="2")"), std::string::npos);
}

TEST(SvgIconSet, UnknownNamesServeTheFallbackUnderTheirOwnAddressAndShareBytes) {
  const IconEntry icons[] = {{"x", bytes(kDot)}, {"square", bytes(kSquare)}};
  SvgIconSet set(icons, "#fff", std::nullopt, "bytes://icons/", "square");
  auto nope = set.source("nope");
  EXPECT_EQ(nope.uri, "bytes://icons/nope.svg");
  // Comparing addresses, not text, proves the fallback's bytes are shared rather than copied.
  EXPECT_EQ(nope.bytes.get(), set.source("square").bytes.get());
  EXPECT_EQ(set.source("x").bytes.get(), set.source("x").bytes.get());
  EXPECT_FALSE(set.canonical_name("nope"));
  ASSERT_TRUE(set.canonical_name("x"));
  EXPECT_EQ(*set.canonical_name("x"), "x");
  // Equal addresses show that the view does not point into the caller's temporary string.
  EXPECT_EQ(set.canonical_name(std::string("x"))->data(), set.canonical_name("x")->data());

  // Even the fallback is absent here, yet the bytes pointer must be non-null.
  SvgIconSet empty({}, "#fff", std::nullopt, "p/", "square");
  EXPECT_TRUE(empty.source("a").bytes->empty());
}

TEST(SvgIconSet, InvalidUtf8BecomesTheReplacementCharacter) {
  // C3 lacks its continuation byte, E2 82 is cut short and gives one replacement, and the last
  // four bytes are valid.
  const unsigned char broken[] = {'a', 0xC3, '(', 0xE2, 0x82, 'b', 0xF0, 0x9F, 0x98, 0x80};
  // Split before "b", which the hex escape would otherwise take as a digit.
  EXPECT_EQ(sanitize_utf8(broken),
            "a\xEF\xBF\xBD(\xEF\xBF\xBD"
            "b\xF0\x9F\x98\x80");
  const unsigned char overlong[] = {0xC0, 0xAF};
  EXPECT_EQ(sanitize_utf8(overlong), "\xEF\xBF\xBD");
}

TEST(IconButtonStyle, ActiveThenPressedWhenEnabledThenHoveredElseIdle) {
  buttons::IconButtonStyle s;
  s.idle.icon = {1, 0, 0, 255};
  s.hovered.icon = {2, 0, 0, 255};
  s.pressed.icon = {3, 0, 0, 255};
  s.active.icon = {4, 0, 0, 255};
  EXPECT_EQ(s.visuals(true, true, true).icon.r, 4);
  EXPECT_EQ(s.visuals(false, true, true).icon.r, 2);  // pressed look off
  s.pressed_look = true;
  EXPECT_EQ(s.visuals(false, true, true).icon.r, 3);
  EXPECT_EQ(s.visuals(false, true, false).icon.r, 2);
  EXPECT_EQ(s.visuals(false, false, false).icon.r, 1);
}

}  // namespace
}  // namespace loom_ui::icons
