// The signature pad: the drafts it starts from, when Apply is enabled, what it saves, and
// its tabs, drawing box and buttons pressed through the registry.

#include <gtest/gtest.h>

#include <string>

#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/look/theme.hpp"
#include "test_names.hpp"
#include "../ui_harness.hpp"
#include "screen_names.hpp"

namespace {

using namespace fill_sign_test_names;
using folium_ui::fill_sign::PadOutcome;
using folium_ui::fill_sign::PreviewCache;
using namespace screen_test_names;
namespace uit = folium_ui::testing;

// Initials are the first character of each word with its case kept, so "red fox Example" gives
// "rfE". That is a whole character and not a byte: the two-byte É stays intact. A full name loses
// only its outer spaces, and the three between Ada and Lovelace stay.
TEST(SignaturePad, DraftsStartFromTheNameOrTheSavedItem) {
  const struct {
    const char* name;
    bool initials;
    const char* text;
  } rows[] = {{"red fox Example", true, "rfE"},
              {"  Ada   Lovelace ", false, "Ada   Lovelace"},
              {"  Ada   Lovelace ", true, "AL"},
              {"\xc3\x89mile Zola", true, "\xc3\x89Z"},
              {"", false, ""},
              {"", true, ""}};
  for (const auto& row : rows) {
    const SigDraft d = SigDraft::make(row.initials, row.name);
    EXPECT_EQ(d.text, row.text) << row.name;
    EXPECT_EQ(d.initials, row.initials);
    EXPECT_FALSE(d.editing);
    EXPECT_EQ(d.tab(), SigDraft::Tab::Type);
    EXPECT_EQ(d.ready(), !std::string(row.text).empty()) << row.name;
  }
  // A saved item opens on the tab that matches its kind and sets editing, which make() leaves
  // false.
  const SigDraft drawn = SigDraft::from_saved(SavedSig(fsg::Drawn{{{{0, 0}, {1, 1}}}}), false);
  EXPECT_EQ(drawn.tab(), SigDraft::Tab::Draw);
  EXPECT_TRUE(drawn.editing);
  EXPECT_EQ(drawn.strokes.size(), 1u);
  // The saved text comes back with its outer spaces, since trimming happens in saved() and not on
  // loading.
  const SigDraft typed = SigDraft::from_saved(SavedSig(fsg::Typed{" AL "}), true);
  EXPECT_EQ(typed.tab(), SigDraft::Tab::Type);
  EXPECT_EQ(typed.text, " AL ");
  EXPECT_TRUE(typed.initials);
}

TEST(SignaturePad, ApplyNeedsAUsableDraftAndSavesWhatTheTabShows) {
  SigDraft d = SigDraft::make(false, std::string(256, 'a'));
  EXPECT_TRUE(d.ready());
  d.text += ' ';
  EXPECT_FALSE(d.ready());  // 257 characters as typed, even though the last is a space
  // The limit counts characters: é is one character in two bytes, so 255 + 1 = 256 still passes.
  d.text = std::string(255, 'a') + "\xc3\xa9";  // 256 characters, 257 bytes
  EXPECT_TRUE(d.ready());
  d.text = "  Ada  ";
  EXPECT_EQ(d.saved(), std::optional<SavedSig>(fsg::Typed{"Ada"}));
  d.draw_tab = true;
  d.strokes = {{{0.1f, 0.1f}}};
  EXPECT_FALSE(d.ready());  // no stroke of two points
  d.strokes.push_back({{0.2f, 0.2f}, {0.3f, 0.25f}});
  EXPECT_TRUE(d.ready());
  // Strokes of one point are kept with the others.
  EXPECT_EQ(d.saved(), std::optional<SavedSig>(fsg::Drawn{d.strokes}));
  // The image flag outranks the Draw flag still set beneath it, so the usable strokes no longer
  // count and the missing picture leaves nothing to save.
  d.image_tab = true;
  EXPECT_FALSE(d.ready());
  EXPECT_FALSE(d.saved());
  d.scan_tab = true;
  EXPECT_FALSE(d.ready());
}

// Draws the pad alone, one frame per call. The draft and the preview cache live here because they
// must outlast a frame, while `last` is overwritten by each one, so read it right after the frame
// of interest.
struct PadHarness {
  Harness h{{800, 700}};
  SigDraft draft;
  PreviewCache preview;
  PadOutcome last;
  double now = 0;

  void frame() {
    now += 0.05;
    uit::frame(h, now, [&](Ui& root) {
      Ui ui = root.child("pad", {20, 20, 540, 680});
      last = fsg::signature_pad(ui, folium_ui::theme::Tokens::light_set(), draft, preview);
    });
  }
  // Searches the widgets of the last drawn frame and returns the first match, or null. Look a node
  // up again after each frame() instead of keeping the pointer.
  const loom_ui::gui::WidgetNode* node(Role role, std::string_view label) {
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role && n.label == label) return &n;
    return nullptr;
  }
  // The click is only queued, and the frame() that follows lets the pad act on it. A failed ASSERT
  // leaves this helper alone, so the calling test carries on.
  void press(Role role, std::string_view label) {
    const auto* n = node(role, label);
    ASSERT_NE(n, nullptr) << label;
    h.ctx().registry().queue({n->id, loom_ui::gui::ActionKind::Click, {}});
    frame();
  }
};

TEST(SignaturePad, TabsHeadingAndClear) {
  PadHarness pad;
  pad.draft = SigDraft::from_saved(SavedSig(fsg::Drawn{{{{0, 0}, {0.5f, 0.1f}}}}), false);
  pad.frame();
  pad.frame();
  // The heading follows editing and initials: this draft came from a saved signature, while a new
  // initials draft reads "Create initials".
  ASSERT_NE(pad.node(Role::Label, "Change signature"), nullptr);
  ASSERT_NE(pad.node(Role::Group, "Draw"), nullptr);  // the drawing box
  const auto* apply = pad.node(Role::Button, "Apply");
  ASSERT_NE(apply, nullptr);
  EXPECT_FALSE(apply->flags.disabled);
  // Clear on the Draw tab also empties the typed text.
  pad.draft.text = "kept?";
  pad.press(Role::Button, "Clear");
  EXPECT_TRUE(pad.draft.strokes.empty());
  EXPECT_TRUE(pad.draft.text.empty());
  EXPECT_TRUE(pad.draft.draw_tab);
  // One more frame is drawn from the emptied draft, so that Apply's flag reflects it.
  pad.frame();
  EXPECT_TRUE(pad.node(Role::Button, "Apply")->flags.disabled);
  // The tab row: Type clears every tab flag; Image keeps the Draw flag under it.
  pad.press(Role::Button, "Image");
  EXPECT_EQ(pad.draft.tab(), SigDraft::Tab::Image);
  EXPECT_TRUE(pad.draft.draw_tab);
  pad.frame();
  ASSERT_NE(pad.node(Role::Button, "Browse\u2026"), nullptr);
  pad.press(Role::Button, "Scan");
  EXPECT_EQ(pad.draft.tab(), SigDraft::Tab::Scan);
  pad.frame();
  EXPECT_NE(pad.node(Role::Group, "Photo"), nullptr);
  pad.press(Role::Button, "Type");
  EXPECT_EQ(pad.draft.tab(), SigDraft::Tab::Type);
  EXPECT_FALSE(pad.draft.draw_tab || pad.draft.image_tab || pad.draft.scan_tab);
  pad.frame();
  EXPECT_NE(pad.node(Role::TextField, "Type your signature."), nullptr);
}

TEST(SignaturePad, DrawingNeedsAMovedPointer) {
  PadHarness pad;
  pad.draft = SigDraft::make(true, "");
  pad.draft.draw_tab = true;
  pad.frame();
  pad.frame();
  const auto* box = pad.node(Role::Group, "Draw");
  ASSERT_NE(box, nullptr);
  // The centre is copied out here because later frames replace the node behind `box`.
  const loom_ui::gui::Vec2 mid = folium_ui::testing::centre(box->bounds);
  // A press and release without moving draws no usable stroke.
  folium_ui::testing::click_over_frames(pad.h, mid, [&] { pad.frame(); });
  pad.frame();
  EXPECT_FALSE(pad.draft.ready());
  EXPECT_TRUE(pad.node(Role::Button, "Apply")->flags.disabled);
  // A drag draws one stroke, clamped into the box beyond its edge.
  pad.h.press();
  pad.frame();
  // The pad is 540 wide, so the last step, 400 right of the middle, lies well outside the box.
  for (float dx : {10.0f, 40.0f, 80.0f, 400.0f}) {
    pad.h.move({mid.x + dx, mid.y - dx / 8});
    pad.frame();
  }
  pad.h.release();
  pad.frame();
  // A count of one also shows that the earlier click left no one-point stroke behind.
  ASSERT_EQ(pad.draft.strokes.size(), 1u);
  const auto& stroke = pad.draft.strokes[0];
  ASSERT_GE(stroke.size(), 2u);
  // Points are measured in box widths on both axes: x ends at 1, y at height / width. The 1e-6
  // allows for float rounding.
  EXPECT_FLOAT_EQ(stroke.back()[0], 1.0f);
  for (const auto& p : stroke) EXPECT_LE(p[1], fsg::kPadHeight / fsg::kPadWidth + 1e-6f);
  pad.frame();
  EXPECT_FALSE(pad.node(Role::Button, "Apply")->flags.disabled);
  pad.press(Role::Button, "Apply");
  EXPECT_TRUE(pad.last.apply);
  EXPECT_EQ(pad.node(Role::Label, "Create initials") != nullptr, true);
}

TEST(SignaturePad, TypedPreviewIsMadeOncePerText) {
  PadHarness pad;
  pad.draft = SigDraft::make(false, "Ada Lovelace");
  pad.frame();
  pad.frame();
  pad.frame();
  // Three frames with the same text cost one upload. The cache keeps the value it was drawn from,
  // so changing the text to "Ada" brings the count to 2.
  EXPECT_EQ(pad.h.backend().uploaded, 1);
  ASSERT_TRUE(pad.preview);
  EXPECT_EQ(pad.preview->value, SavedSig(fsg::Typed{"Ada Lovelace"}));
  pad.draft.text = "Ada";
  pad.frame();
  EXPECT_EQ(pad.h.backend().uploaded, 2);
  EXPECT_EQ(pad.preview->value, SavedSig(fsg::Typed{"Ada"}));
}

}  // namespace
