// The combine page preview and the grid's toolbar items, drawn without a window: stepping
// at either end, keys while a text field holds the keyboard, the page list following the
// range, the least size, the palette hiding it, the zoom keys it swallows; "Expand all",
// "Collapse all" and the page-size control with their enable rules and requests.

#include <gtest/gtest.h>

#include "folium/ui/app.hpp"
#include <set>
#include "folium/ui/app/records.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/combine/grid.hpp"
#include "folium/ui/combine/page.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "combine/page_screen.hpp"
#include "ui_harness.hpp"

namespace folium_ui::combine_grid {
namespace {

using combine_ui::CombineFile;
using loom_ui::gui::ActionKind;

// Builds a file whose number and source number are the same. Its bytes are sixteen 'x' characters
// and no PDF, so the tests rest on the page count and sizes given here and on nothing read from
// the bytes.
CombineFile preview_file(std::uint64_t id, std::string name, std::uint64_t pages) {
  CombineFile f;
  f.name = std::move(name);
  f.id = f.source = id;
  f.page_count = pages;
  f.bytes = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(16, 'x'));
  // One size per page, the same count as page_count; a page index within the file has an entry
  // here.
  f.sizes = std::make_shared<const std::vector<std::pair<float, float>>>(pages, std::pair{612.f, 792.f});
  return f;
}

// Holds what preview() needs between frames. A test presses keys or edits files and tab, draws,
// and then reads the outcome from tab.preview and from the registry of the last frame drawn.
struct PreviewBench {
  loom_ui::gui::Harness h;
  std::vector<CombineFile> files{preview_file(1, "three.pdf", 3)};
  combine_ui::CombineTab tab;
  Thumbs thumbs;
  bool palette = false;
  bool field = false;  // a text field holds the keyboard
  bool zoom_key_left = false;
  double now = 1;
  // English is set because the tests look widgets up by their English labels. The preview starts
  // open at position 0 of the file numbered 1, the one in the list above.
  explicit PreviewBench(loom_ui::gui::Vec2 display = {1000, 800}) : h(display) {
    i18n::set_current(i18n::Lang::english());
    icons::install_decoder(h.ctx());
    tab.preview = combine_ui::Preview{1, 0};
  }
  // Draws whole frames, each 0.02 later than the last, so no two frames share a time.
  void draw(int frames = 1) {
    for (int i = 0; i < frames; ++i)
      testing::frame(h, now += 0.02, [&](Ui& ui) {
        if (field) {
          loom_ui::gui::WidgetFlags flags;
          flags.focusable = true;
          const auto r = ui.interact("field", Rect{0, 0, 50, 20}, Role::TextField, "Field", {}, flags);
          // As a real text field, it keeps the arrow keys while it has the keyboard.
          h.ctx().lock_arrow_keys(r.id);
          // Asked again each frame until the field reports the focus, so a test with a field draws
          // a few frames before its first key.
          if (!r.has_focus) h.ctx().request_focus(r.id);
        }
        preview(ui, tab, files, theme::Tokens::get(h.ctx()), thumbs, palette, 8192, 1);
        // Read inside the frame and after preview(), so true means that the preview left
        // Ctrl+Equal for others. It is also false when the key was not pressed at all, and each
        // frame overwrites it: it tells something only right after key().
        zoom_key_left = h.ctx().key_pending(loom_ui::gui::Key::Equal, testing::kCtrl);
        // No cache pass runs here to take the requests, so they would pile up from frame to frame.
        thumbs.wants.clear();
      });
  }
  // Gives no value once the preview has closed, so a comparison with a number then fails instead
  // of reading an empty optional.
  std::optional<std::uint64_t> position() const {
    return tab.preview ? std::optional(tab.preview->position) : std::nullopt;
  }
  // One key, one frame: position() then already shows the step, while labels are checked after a
  // further draw.
  void key(loom_ui::gui::Key k, unsigned mods = 0) {
    h.key(k, mods);
    draw();
  }
};

// With three pages the position runs 0, 0 (Page Up), 1 (Right), 2 (Page Down), 2 (Page Down again)
// and 1 (Left).
TEST(CombinePreview, StepsStopAtEitherEnd) {
  PreviewBench b;
  b.draw(2);
  ASSERT_TRUE(b.h.ctx().registry().find(Role::Label, "Page 1 of 3"));
  b.key(loom_ui::gui::Key::PageUp);
  EXPECT_EQ(b.position(), 0u) << "Page Up on the first page";
  b.key(loom_ui::gui::Key::Right);
  b.key(loom_ui::gui::Key::PageDown);
  EXPECT_EQ(b.position(), 2u);
  b.key(loom_ui::gui::Key::PageDown);
  EXPECT_EQ(b.position(), 2u) << "Page Down on the last page";
  b.draw();
  EXPECT_TRUE(b.h.ctx().registry().find(Role::Label, "Page 3 of 3"));
  // The page is an index from zero, so 2 goes with the label "Page 3 of 3".
  EXPECT_EQ(b.tab.preview->page, 2u);
  const auto next = b.h.ctx().registry().find(Role::Button, "Next page");
  ASSERT_TRUE(next);
  // At the end the button stays in the registry and is disabled, not removed.
  EXPECT_TRUE(next->flags.disabled);
  b.key(loom_ui::gui::Key::Left);
  EXPECT_EQ(b.position(), 1u);
  // Ctrl+Plus never reaches the workspace behind the window.
  b.key(loom_ui::gui::Key::Equal, testing::kCtrl);
  EXPECT_FALSE(b.zoom_key_left);
  // Escape closes it.
  b.key(loom_ui::gui::Key::Escape);
  EXPECT_FALSE(b.tab.preview);
}

TEST(CombinePreview, TypingInAFieldDoesNotStep) {
  PreviewBench b;
  b.field = true;
  b.draw(3);
  b.key(loom_ui::gui::Key::Right);
  b.key(loom_ui::gui::Key::PageDown);
  EXPECT_EQ(b.position(), 0u);
  b.key(loom_ui::gui::Key::Equal, testing::kCtrl);
  EXPECT_FALSE(b.zoom_key_left) << "the zoom keys are swallowed even then";
}

// The position counts along the pages the range selects, and the page is an index into the file;
// each draw works the page out from the position again.
TEST(CombinePreview, FollowsTheRangeAndClosesWithoutPages) {
  PreviewBench b;
  b.tab.preview->position = 2;
  b.draw();
  EXPECT_EQ(b.tab.preview->page, 2u);
  // The range leaves pages 0 and 1, so position 2 is past the end and falls back to 1.
  b.files[0].range = "1-2";
  b.draw();
  EXPECT_EQ(b.position(), 1u) << "clamped to the new last page";
  EXPECT_EQ(b.tab.preview->page, 1u);
  b.files[0].range = "7";
  b.draw();
  EXPECT_FALSE(b.tab.preview) << "a range that selects nothing closes it";
  PreviewBench locked;
  // The page count stays at three, so the lock alone is what closes the preview.
  locked.files[0].lock = combine_ui::Lock::NeedsPassword;
  locked.draw();
  EXPECT_FALSE(locked.tab.preview);
  PreviewBench gone;
  gone.files.clear();
  gone.draw();
  EXPECT_FALSE(gone.tab.preview);
}

TEST(CombinePreview, LeastSizeAndThePalette) {
  // The display is narrower and lower than the least size, so the window has to reach beyond it.
  PreviewBench b({300, 200});
  b.draw(2);
  const auto window = b.h.ctx().registry().find(Role::Window, "combine-preview");
  ASSERT_TRUE(window);
  EXPECT_GE(window->bounds.width(), 320);
  EXPECT_GE(window->bounds.height(), 200 + 30 + 30 + 16);
  PreviewBench p;
  p.palette = true;
  p.draw(2);
  EXPECT_FALSE(p.h.ctx().registry().find(Role::Window, "combine-preview"));
  // The key comes while the palette hides the window: the position must stay at 0, not step
  // unseen.
  p.key(loom_ui::gui::Key::Right);
  ASSERT_TRUE(p.tab.preview) << "kept while hidden";
  EXPECT_EQ(p.position(), 0u);
  p.palette = false;
  p.draw(2);
  EXPECT_TRUE(p.h.ctx().registry().find(Role::Window, "combine-preview"));
}

TEST(CombinePreview, WantsTheLargePictureUnderItsKey) {
  PreviewBench b;
  // Calls preview() directly, because draw() empties the requests at the end of each frame and
  // there would be none to look at.
  testing::frame(b.h, b.now += 0.02, [&](Ui& ui) {
    preview(ui, b.tab, b.files, theme::Tokens::get(b.h.ctx()), b.thumbs, false, 8192, 2);
  });
  ASSERT_EQ(b.thumbs.wants.size(), 1u);
  const Want& w = b.thumbs.wants[0];
  EXPECT_EQ(w.key, kPreviewKey);
  EXPECT_TRUE(w.visible);
  // Leaves room for a side rounded up to a multiple of 16, which adds at most 15, as from 993 to
  // 1008.
  EXPECT_LE(std::max(w.ident.size.first, w.ident.size.second), kPreviewSide + 15);
  EXPECT_EQ(w.ident.size.first % 16, 0u);
}

// The toolbar's grid items through the page.
struct ToolbarBench : testing::CombineScreen {
  ToolbarBench() : CombineScreen(false) {}
  // Queues the click for the widget found in the last frame and draws once to deliver it. A failed
  // assertion leaves only this helper, and the test goes on.
  void click(std::string_view label) {
    const auto n = node(Role::Button, label);
    ASSERT_TRUE(n) << label;
    h.ctx().registry().queue({n->id, ActionKind::Click, {}});
    draw();
  }
};

// A page size typed into the slider, in percent: a finite number sets it within the range;
// text that is no finite number keeps the size there was.
TEST(CombineGridToolbar, TheTypedPageSizeTakesOnlyFiniteNumbers) {
  ToolbarBench b;
  combine_of(*b.app).files = {preview_file(1, "one.pdf", 1)};
  // The file was put in by hand, so the next free number has to be moved past it by hand too.
  combine_of(*b.app).tab.next_id = 2;
  struct Case {
    const char* typed;
    float zoom;  // after typing over 120 %
  };
  // A leading blank and a percent sign are accepted. "1e9" and "0" are finite and end at the
  // limits, while "1e999" is too large for a finite number and counts as no number.
  for (const Case c :
       {Case{"150", 1.5f}, Case{" 80%", 0.8f}, Case{"1e9", kZoomMax}, Case{"0", kZoomMin},
        Case{"nan", 1.2f}, Case{"-nan", 1.2f}, Case{"inf", 1.2f}, Case{"-inf", 1.2f},
        Case{"1e999", 1.2f}, Case{"large", 1.2f}}) {
    // Set anew for each case, so a size that was kept can't be mistaken for the result of the case
    // before.
    combine_of(*b.app).zoom = 1.2f;
    b.draw();
    const auto slider = b.node(Role::Slider, "Page size");
    ASSERT_TRUE(slider) << c.typed;
    b.h.ctx().registry().queue({slider->id, ActionKind::SetValue, c.typed});
    b.draw();
    EXPECT_FLOAT_EQ(combine_of(*b.app).zoom, c.zoom) << c.typed;
  }
}

TEST(CombineGridToolbar, ExpandCollapseAndPageSize) {
  ToolbarBench b;
  b.draw();
  EXPECT_FALSE(b.node(Role::Button, "Expand all")) << "no file: absent";
  combine_of(*b.app).files = {preview_file(1, "one.pdf", 1), preview_file(2, "two.pdf", 2)};
  combine_of(*b.app).tab.next_id = 3;
  b.draw();
  auto expand = b.node(Role::Button, "Expand all");
  ASSERT_TRUE(expand);
  EXPECT_FALSE(expand->flags.disabled) << "a two-page file can be expanded";
  EXPECT_TRUE(b.node(Role::Button, "Collapse all")->flags.disabled);
  b.click("Expand all");
  // Only the two-page file is expanded; the one-page file is passed over.
  EXPECT_EQ(combine_of(*b.app).tab.expanded, (std::set<std::uint64_t>{2}));
  b.draw();
  EXPECT_TRUE(b.node(Role::Button, "Expand all")->flags.disabled);
  EXPECT_FALSE(b.node(Role::Button, "Collapse all")->flags.disabled);
  b.click("Collapse all");
  EXPECT_TRUE(combine_of(*b.app).tab.expanded.empty());
  // The page size: "100%", then Larger pages, Smaller pages and the reset.
  b.draw();
  ASSERT_TRUE(b.node(Role::Button, "Reset page size"));
  EXPECT_EQ(b.node(Role::Button, "Reset page size")->value, "100%");
  b.click("Larger pages");
  b.draw();
  EXPECT_FLOAT_EQ(combine_of(*b.app).zoom, 1.25f);
  EXPECT_EQ(b.node(Role::Button, "Reset page size")->value, "125%");
  // Two steps down from 1.25 go through 1.0 to 0.8: neighbouring sizes here are a factor of 1.25
  // apart.
  b.click("Smaller pages");
  b.click("Smaller pages");
  b.draw();
  EXPECT_FLOAT_EQ(combine_of(*b.app).zoom, 0.8f);
  b.click("Reset page size");
  b.draw();
  EXPECT_FLOAT_EQ(combine_of(*b.app).zoom, 1.0f);
  // Set directly to either end of the range, where the button leading further out is disabled but
  // still present.
  combine_of(*b.app).zoom = 2.0f;
  b.draw();
  EXPECT_TRUE(b.node(Role::Button, "Larger pages")->flags.disabled);
  combine_of(*b.app).zoom = 0.6f;
  b.draw();
  EXPECT_TRUE(b.node(Role::Button, "Smaller pages")->flags.disabled);
  // In list view the grid's items are absent.
  combine_of(*b.app).view = true;
  b.draw();
  EXPECT_FALSE(b.node(Role::Button, "Expand all"));
  EXPECT_FALSE(b.node(Role::Button, "Larger pages"));
}

}  // namespace
}  // namespace folium_ui::combine_grid
