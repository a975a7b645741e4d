/*
 * Exercises the icon set from its SVG text through rasterising and painting to the clickable icon
 * button. The painting tests work in frames: a draw callback runs inside a frame, the painted
 * colours and bounds are captured, and the widget registry then shows which node was left behind.
 * Input given between frames shows its effect when the callback runs again, so the interaction
 * tests draw once, send input, and draw again at later times. Each harness has its own context, so
 * texture counts, focus and hover do not carry over between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "folium/testing/text_count.hpp"
#include "folium/ui/look/icons.hpp"
#include "ui_harness.hpp"

namespace folium_ui::icons {
namespace {

using theme::Tokens;

// `body` on a fresh harness with the icon decoder, once in each theme, with its colours.
void in_both_themes(const std::function<void(Harness&, const Tokens&)>& body) {
  // A new harness for each theme keeps the upload count and the registry separate. The theme is
  // applied before the tokens are read, because they are looked up through the context.
  for (bool dark : {false, true}) {
    Harness h;
    install_decoder(h.ctx());
    theme::apply(h.ctx(), dark);
    body(h, Tokens::get(h.ctx()));
  }
}

TEST(WhiteIcons, HoldsTheListedIconsRecolouredAndThinner) {
  const auto& set = white_icons::MAP();
  // Adding or removing an icon means changing this count, the one below and the upload count in
  // the paint test.
  EXPECT_EQ(set.size(), 186u);
  EXPECT_EQ(builtin_icons().size(), 186u);
  for (const auto& icon : builtin_icons()) {
    SCOPED_TRACE(std::string(icon.name));
    // An unknown name yields the square's bytes, so without this check a missing icon would pass
    // the text checks with the square's SVG.
    ASSERT_TRUE(set.canonical_name(icon.name));
    const std::string& text = *set.source(icon.name).bytes;
    EXPECT_EQ(folium_testing::occurrences(text, "currentColor"), 0u);
    EXPECT_EQ(folium_testing::occurrences(text, "stroke-width=\"2\""), 0u);
    EXPECT_GE(folium_testing::occurrences(text, "stroke-width=\"1.75\""), 1u);
  }
  EXPECT_EQ(folium_testing::occurrences(*set.source("palette").bytes, "#ffffff"), 5u);
  // The fallback keeps the requested name in the address but shares the square's bytes. Comparing
  // pointers proves it is the same buffer and not an equal copy.
  auto nope = set.source("nope");
  EXPECT_EQ(nope.uri, "bytes://icons/nope.svg");
  EXPECT_EQ(nope.bytes.get(), set.source("square").bytes.get());
  EXPECT_EQ(set.source("zoom-in").uri, "bytes://icons/zoom-in.svg");
}

TEST(WhiteIcons, EveryIconRasterisesWhite) {
  for (const auto& icon : builtin_icons()) {
    SCOPED_TRACE(std::string(icon.name));
    auto image = rasterize_svg(*white_icons::MAP().source(icon.name).bytes, 24, 24);
    ASSERT_TRUE(image);
    // Four bytes per pixel, so 24 × 24 gives 2304. The loop below reads up to i + 3 and relies on
    // this size.
    ASSERT_EQ(image->rgba.size(), 24u * 24u * 4u);
    int covered = 0;
    bool white = true;
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
      // A fully transparent pixel shows no colour, so its red, green and blue values are not
      // judged.
      if (image->rgba[i + 3] == 0) continue;
      ++covered;
      white =
          white && image->rgba[i] >= 250 && image->rgba[i + 1] >= 250 && image->rgba[i + 2] >= 250;
    }
    // The flag starts as true, so a blank image would count as white; requiring more than 10 of
    // the 576 pixels to be covered rules that out.
    EXPECT_GT(covered, 10);
    EXPECT_TRUE(white);
  }
  // Text that cannot be parsed, a zero width and a width of 5000 each give an empty result.
  EXPECT_FALSE(rasterize_svg("not an svg", 16, 16));
  EXPECT_FALSE(rasterize_svg(*white_icons::MAP().source("x").bytes, 0, 16));
  EXPECT_FALSE(rasterize_svg(*white_icons::MAP().source("x").bytes, 5000, 16));
}

TEST(Paint, EachIconPaintsInBothThemesInTheIconColour) {
  in_both_themes([](Harness& h, const Tokens& t) {
    testing::frame(h, 0, [&](Ui& ui) {
      float x = 0;
      for (const auto& icon : builtin_icons()) {
        auto p = testing::painted_by(ui, [&] {
          paint(ui, Rect{x, 0, x + 20, 20}, icon.name, 16, t.icon);
        });
        EXPECT_TRUE(p.has(t.icon)) << icon.name;
        x += 1;
      }
    });
    // One upload per icon: all are drawn at the same size in a single frame of a fresh harness.
    EXPECT_EQ(h.backend().uploaded, 186);
  });
}

TEST(Paint, AnUnknownNameLoadsTheSquareAndCornersSnapToPixels) {
  Harness h;
  std::vector<std::string> asked;
  // Records each address with its pixel size and returns the square whatever the name, so the test
  // sees exactly what painting asks for.
  h.ctx().textures().add_decoder("bytes://icons/", [&](const std::string& address, int w, int hgt) {
    asked.push_back(address + "@" + std::to_string(w) + "x" + std::to_string(hgt));
    return rasterize_svg(*white_icons::MAP().source("square").bytes, w, hgt);
  });
  testing::frame(h, 0, [](Ui& ui) {
    paint(ui, Rect{0, 0, 20, 20}, "no-such-icon", 16, {255, 0, 0, 255});
  });
  ASSERT_EQ(asked.size(), 1u);
  // Unlike the set's own lookup, which keeps an unknown name in the address, painting asks for the
  // square's address.
  EXPECT_EQ(asked[0], "bytes://icons/square.svg@16x16");

  // A corner at 10.2 points at scale 1.5 (15.3 pixels) starts at 10.0 (15 pixels).
  Rect sq = icon_square(Rect{10.2f, 10.2f, 26.2f, 26.2f}, 16, 1.5f);
  EXPECT_FLOAT_EQ(sq.x0, 10.0f);
  EXPECT_FLOAT_EQ(sq.y0, 10.0f);
  // 26.2 × 1.5 = 39.3 rounds to 39 pixels, so the square spans 39 − 15 = 24 pixels, which is 16
  // points at this scale.
  EXPECT_FLOAT_EQ(sq.x1 * 1.5f, std::round(26.2f * 1.5f));

  // Drawn at that scale, the texture is asked for at the square's size in pixels.
  asked.clear();
  // The frame is opened by hand here so that it can be given the scale of 1.5.
  theme::prepare_fonts(h.ctx(), 1.5f);
  h.ctx().begin_frame(1.0, {800, 600}, 1.5f);
  Ui root = h.ctx().root();
  paint(root, Rect{10.2f, 10.2f, 26.2f, 26.2f}, "x", 16, {255, 255, 255, 255});
  h.ctx().end_frame();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "bytes://icons/x.svg@24x24");
}

TEST(Button, UnusableSizesTakeNoSpacePaintNothingAndCannotBeClicked) {
  // NaN compares false with everything, so a plain "size <= 0" test would let it through; 4097 is
  // finite and positive and is caught only by an upper limit.
  const float sizes[] = {0, -1, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 4097};
  for (float size : sizes) {
    SCOPED_TRACE(size);
    Harness h;
    install_decoder(h.ctx());
    int clicks = 0;
    auto draw = [&](Ui& ui) {
      auto p = testing::painted_by(ui, [&] {
        if (button(ui, {10, 10}, "x", size, false, "Close").clicked) ++clicks;
      });
      EXPECT_TRUE(p.vertices.empty());
    };
    testing::frame(h, 0, draw);
    auto node = h.ctx().registry().find(loom_ui::gui::Role::Button, "Close");
    ASSERT_TRUE(node);
    // The button still registers a node, but one with no extent and marked as disabled.
    EXPECT_EQ(node->bounds.width(), 0);
    EXPECT_EQ(node->bounds.height(), 0);
    EXPECT_TRUE(node->flags.disabled);
    // Tries both routes to a click, an action queued by node id and a pointer click at the
    // button's corner, before the next frame handles them.
    h.ctx().registry().queue({node->id, loom_ui::gui::ActionKind::Click});
    h.click({10, 10});
    testing::frame(h, 0.1, draw);
    EXPECT_EQ(clicks, 0);
  }
}

TEST(Button, LabelIsTheTooltipOrTheIconNameAndItClicks) {
  Harness h;
  install_decoder(h.ctx());
  int clicks = 0;
  auto draw = [&](Ui& ui) {
    if (button(ui, {10, 10}, "zoom-in", 28, false, "").clicked) ++clicks;
    button(ui, {50, 10}, "zoom-out", 28, false, "Zoom out");
  };
  testing::frame(h, 0, draw);
  auto plain = h.ctx().registry().find(loom_ui::gui::Role::Button, "zoom-in");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->bounds, (Rect{10, 10, 38, 38}));
  EXPECT_FALSE(plain->flags.disabled);
  EXPECT_TRUE(h.ctx().registry().find(loom_ui::gui::Role::Button, "Zoom out"));
  h.click({20, 20});
  // The click is reported by a button call in a later frame. Drawing three times also shows that
  // one click is not reported again.
  for (int i = 0; i < 3; ++i) testing::frame(h, 0.1 + i * 0.01, draw);
  EXPECT_EQ(clicks, 1);
}

TEST(Button, ActiveAtRestHasTheSelectionFillAccentOutlineAndAccentTextIcon) {
  in_both_themes([](Harness& h, const Tokens& t) {
    testing::frame(h, 0, [&](Ui& ui) {
      auto active = testing::painted_by(ui, [&] {
        button(ui, {10, 10}, "hand", 28, true, "Hand");
      });
      EXPECT_TRUE(active.has(t.selection));
      EXPECT_TRUE(active.has(theme::scale(t.accent, 0.45f)));
      EXPECT_TRUE(active.has(t.accent_text));
      // Comparing the whole set of colours, not just looking for one, is what proves that nothing
      // else is painted.
      auto idle = testing::painted_by(ui, [&] { button(ui, {50, 10}, "hand", 28, false, "Idle"); });
      // Only the icon: no background at rest.
      EXPECT_EQ(idle.colours(), std::set<ImU32>{loom_ui::gui::to_straight(t.icon)});
    });
    auto node = h.ctx().registry().find(loom_ui::gui::Role::Button, "Hand");
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->flags.selected);
  });
  const Tokens t = Tokens::light_set();
  // The last two arguments are the hover and press amounts. A full press wins over half a hover,
  // so (0.5, 1) gives the plain pressed colour with no hover mixed in.
  EXPECT_EQ(button_fill(t, false, 0, 0).a, 0);
  EXPECT_EQ(button_fill(t, false, 1, 0), t.hover);
  EXPECT_EQ(button_fill(t, true, 0, 1), t.accent_tint);
  EXPECT_EQ(button_fill(t, false, 0.5f, 1), t.pressed);
  auto style = button_style(t);
  EXPECT_TRUE(style.pressed_look);
  EXPECT_EQ(style.radius, 6);
  EXPECT_EQ(style.focus, t.accent);
  // The icon colour follows the first argument, the active state; the other two leave it
  // unchanged.
  EXPECT_EQ(style.visuals(true, false, false).icon, t.accent_text);
  EXPECT_EQ(style.visuals(false, true, true).icon, t.icon);
}

TEST(Button, TheTooltipShowsAfterTheDelayAndAnEmptyOneNever) {
  for (bool with_tooltip : {true, false}) {
    Harness h;
    install_decoder(h.ctx());
    theme::apply(h.ctx(), false);
    auto draw = [&](Ui& ui) {
      button(ui, {10, 10}, "info", 28, false, with_tooltip ? "About" : "");
    };
    testing::frame(h, 0, draw);
    h.move({20, 20});
    auto tooltip_shown = [&] {
      ImGuiContext* g = h.ctx().imgui();
      // ImGui keeps windows in this list after they stop being shown, so the name alone is not
      // enough and Active must be set too.
      for (ImGuiWindow* w : g->Windows) {
        if (std::string_view(w->Name).starts_with("##Tooltip") && w->Active) return true;
      }
      return false;
    };
    // Hovering is first seen at 0.1. At 0.3 the tooltip must still be hidden and at 0.5 it must
    // show, so the delay has to fall between 0.2 and 0.4 seconds.
    testing::frame(h, 0.1, draw);
    testing::frame(h, 0.3, draw);
    EXPECT_FALSE(tooltip_shown());
    testing::frame(h, 0.5, draw);
    EXPECT_EQ(tooltip_shown(), with_tooltip);
  }
}

TEST(Button, ARightToLeftTooltipIsDrawnFromTheRight) {
  Harness h;
  install_decoder(h.ctx());
  theme::apply(h.ctx(), false);
  const std::string hebrew =
      "\u05e9\u05dc\u05d5\u05dd";  // "שלום": its first letter belongs at the right
  auto draw = [&](Ui& ui) { button(ui, {10, 10}, "info", 28, false, hebrew); };
  testing::frame(h, 0, draw);
  h.move({20, 20});
  testing::frame(h, 0.1, draw);
  testing::frame(h, 0.5, draw);
  testing::frame(h, 0.6, draw);  // a new tooltip window is measured before it is drawn
  ImGuiContext* g = h.ctx().imgui();
  ImDrawList* list = nullptr;
  for (ImGuiWindow* w : g->Windows) {
    if (std::string_view(w->Name).starts_with("##Tooltip") && w->Active) list = w->DrawList;
  }
  ASSERT_NE(list, nullptr);
  ImFont* font = g->IO.FontDefault;
  ASSERT_NE(font, nullptr);
  // Where the top-left corner of a glyph's quad lands.
  auto x_of = [&](ImWchar c) {
    // The lookup without fallback returns null for a letter the font lacks, so a substitute glyph
    // cannot be mistaken for it. Both failures return -1, which the checks below reject.
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(c);
    if (glyph == nullptr) return -1.0f;
    for (const ImDrawVert& v : list->VtxBuffer) {
      if (v.uv.x == glyph->U0 && v.uv.y == glyph->V0) return v.pos.x;
    }
    return -1.0f;
  };
  float first = x_of(0x05e9), last = x_of(0x05dd);
  ASSERT_GE(first, 0);
  ASSERT_GE(last, 0);
  // The string's first letter must lie to the right of its last; left-to-right drawing would
  // reverse this.
  EXPECT_GT(first, last);
}

TEST(Button, KeyboardFocusDrawsTheAccentRing) {
  Harness h;
  install_decoder(h.ctx());
  const Tokens t = Tokens::get(h.ctx());
  testing::Painted p;
  auto draw = [&](Ui& ui) {
    p = testing::painted_by(ui, [&] { button(ui, {10, 10}, "x", 28, false, "Close"); });
  };
  testing::frame(h, 0, draw);
  EXPECT_FALSE(p.has(t.accent));
  auto node = h.ctx().registry().find(loom_ui::gui::Role::Button, "Close");
  ASSERT_TRUE(node);
  // Focus is requested by node id, so a frame must already have registered the button.
  h.ctx().registry().queue({node->id, loom_ui::gui::ActionKind::Focus});
  testing::frame(h, 0.1, draw);
  testing::frame(h, 0.2, draw);
  ASSERT_TRUE(p.has(t.accent));
  // A 1-point line along the square inset by 2 (12..36), drawn half a point inside it;
  // the toolkit's textured lines reach 1.5 points either side of their centre line.
  Rect ring = p.bounds_of(t.accent);
  EXPECT_NEAR(ring.x0, 13 - 1.5f, 1e-3);
  EXPECT_NEAR(ring.x1, 35 + 1.5f, 1e-3);
  EXPECT_NEAR(ring.y0, 13 - 1.5f, 1e-3);
}

TEST(Button, PressingShrinksAndLowersTheIcon) {
  Harness h;
  install_decoder(h.ctx());
  const Tokens t = Tokens::get(h.ctx());
  Rect icon_rest, icon_pressed;
  auto draw = [&](Rect& out) {
    // The returned callback outlives this call, but it refers to the caller's rectangle, which
    // lives until the test ends.
    return [&](Ui& ui) {
      out = testing::painted_by(ui, [&] {
              button(ui, {10, 10}, "plus", 28, false, "Add");
            }).bounds_of(t.icon);
    };
  };
  testing::frame(h, 0, draw(icon_rest));
  h.move({20, 20});
  h.press();
  testing::frame(h, 0.01, draw(icon_pressed));
  // The second frame overwrites the bounds from 0.01, so the checks see the press animation after
  // it has had time to settle.
  testing::frame(h, 0.5, draw(icon_pressed));
  // 14 points at rest; 14 × 0.92 = 12.88 pressed around the same centre (17.56 to
  // 30.44, snapped to 18 and 30), one point lower.
  EXPECT_FLOAT_EQ(icon_rest.width(), 14);
  EXPECT_FLOAT_EQ(icon_pressed.width(), 12);
  EXPECT_FLOAT_EQ(icon_pressed.x0, 18);
  EXPECT_GT(icon_pressed.y0, icon_rest.y0);
}

}  // namespace
}  // namespace folium_ui::icons
