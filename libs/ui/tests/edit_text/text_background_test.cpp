// The page under the line editor without its paragraph: reset with the editor, its block
// and the revision; one render per key, capped at 2048 pixels; the old picture kept until
// the new one arrives; renders of another key dropped; an error gives it up; the text's
// bounds laid out again only when the text or the style changed.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "../ui_harness.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/edit_text/text_background.hpp"

// Named, not anonymous: the screen tests are compiled in batches.
namespace text_background_test {

using namespace folium_ui::edit_text_ui;
using folium_render::raster::RenderPool;
using folium_ui::testing::Harness;

folium_cos::bytes::Buffer one_page() {
  const std::string content = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET";
  const std::string s = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      folium_testing::stream_object(content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
  return folium_testing::buffer_of(s);
}

LineEditor editor_at(std::size_t page, std::size_t block) {
  LineEditor e;
  e.page = page;
  e.block = block;
  e.text = e.applied_text = "Hello";
  return e;
}

TEST(TextBackground, TheKeyIsTheScaleInThousandths) {
  const struct {
    double scale;
    std::uint64_t key;
  } rows[] = {
      {1.5, 1500},
      {0.0019, 1},
      {0, 0},
      {-2, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {1e30, std::numeric_limits<std::uint64_t>::max()},
  };
  for (const auto& r : rows) EXPECT_EQ(background_key(r.scale), r.key) << r.scale;
}

TEST(TextBackground, ItFollowsTheEditorItsBlockAndTheRevision) {
  Harness h;
  TextBackground bg;
  int made = 0;
  const PreviewPool preview = [&](std::size_t, std::size_t) {
    ++made;
    return std::make_shared<RenderPool>(RenderPool::new_inline(one_page(), {}));
  };
  std::optional<LineEditor> editor;
  follow_editor(bg, h.ctx(), editor, 1, preview);
  EXPECT_FALSE(bg.active);
  EXPECT_EQ(made, 0);
  editor = editor_at(0, 2);
  follow_editor(bg, h.ctx(), editor, 1, preview);
  EXPECT_TRUE(bg.active);
  EXPECT_EQ(bg.edit_block, 2U);
  ASSERT_TRUE(bg.preview_pool);
  std::weak_ptr<RenderPool> first = bg.preview_pool;
  follow_editor(bg, h.ctx(), editor, 1, preview);
  EXPECT_EQ(made, 1);  // nothing changed
  // A new revision, another block: the old pool goes, a new preview is made.
  const struct {
    std::uint64_t revision;
    std::size_t block;
  } changes[] = {{2, 2}, {2, 3}};
  for (const auto& c : changes) {
    editor->block = c.block;
    follow_editor(bg, h.ctx(), editor, c.revision, preview);
    EXPECT_EQ(bg.doc_revision, c.revision);
    EXPECT_EQ(bg.edit_block, c.block);
  }
  EXPECT_EQ(made, 3);
  EXPECT_TRUE(first.expired());
  // No preview: no pool, the editor keeps its fill.
  editor->page = 1;
  follow_editor(bg, h.ctx(), editor, 2, [](std::size_t, std::size_t) { return nullptr; });
  EXPECT_TRUE(bg.active);
  EXPECT_FALSE(bg.preview_pool);
  editor.reset();
  follow_editor(bg, h.ctx(), editor, 2, preview);
  EXPECT_FALSE(bg.active);
}

TEST(TextBackground, OneRenderPerKeyWithinTheCap) {
  Harness h;
  TextBackground bg;
  const std::optional<LineEditor> editor = editor_at(0, 0);
  const PreviewPool inline_pool = [](std::size_t, std::size_t) {
    return std::make_shared<RenderPool>(RenderPool::new_inline(one_page(), {}));
  };
  follow_editor(bg, h.ctx(), editor, 1, inline_pool);
  // A page 4000 points wide is drawn at most 2048 / 4000 pixels a point, or less when the
  // renderer takes less; a scale that is not a number takes the cap; a view with no scale
  // yet asks for nothing.
  const struct {
    double scale;
    std::uint32_t max_side;
    std::optional<std::uint64_t> key;
  } caps[] = {{10, 8192, 512},
              {10, 1024, 256},
              {0.25, 8192, 250},
              {std::numeric_limits<double>::quiet_NaN(), 8192, 512},
              {0, 8192, std::nullopt}};
  for (const auto& c : caps) {
    bg.requested_key.reset();
    h.frame(0, [&](loom_ui::gui::Ui& ui) {
      follow_image(bg, ui.ctx(), {4000, 1000}, c.scale, c.max_side);
    });
    EXPECT_EQ(bg.requested_key, c.key) << c.scale;
  }
  // At the real page size the render arrives and shows; the next frames ask for nothing new.
  follow_editor(bg, h.ctx(), std::nullopt, 1, inline_pool);
  follow_editor(bg, h.ctx(), editor, 1, inline_pool);
  h.frame(1, [&](loom_ui::gui::Ui& ui) { follow_image(bg, ui.ctx(), {200, 100}, 1.5, 8192); });
  ASSERT_TRUE(bg.texture);
  EXPECT_EQ(bg.shown_key, 1500U);
  EXPECT_EQ(bg.texture->width, 300);
  EXPECT_EQ(background_for(bg, editor, 0), bg.texture->handle);
  EXPECT_EQ(background_for(bg, editor, 1), nullptr);
  const int uploads = h.backend().uploaded;
  for (int f = 2; f < 5; ++f)
    h.frame(f, [&](loom_ui::gui::Ui& ui) { follow_image(bg, ui.ctx(), {200, 100}, 1.5, 8192); });
  EXPECT_EQ(h.backend().uploaded, uploads);
  EXPECT_EQ(bg.shown_key, 1500U);

  // A render of another key is dropped: the picture stays the one of its own key.
  bg.preview_pool->set_queue({{0, {}, std::nullopt, 0.5F, 777}});
  h.frame(5, [&](loom_ui::gui::Ui& ui) { follow_image(bg, ui.ctx(), {200, 100}, 1.5, 8192); });
  EXPECT_EQ(bg.shown_key, 1500U);
  EXPECT_EQ(bg.texture->width, 300);
}

TEST(TextBackground, TheOldPictureStaysUntilTheNewOneAndAnErrorGivesUp) {
  Harness h;
  TextBackground bg;
  const std::optional<LineEditor> editor = editor_at(0, 0);
  follow_editor(bg, h.ctx(), editor, 1, [](std::size_t, std::size_t) {
    return std::make_shared<RenderPool>(one_page(), 1, folium_render::raster::RenderConfig{});
  });
  int f = 0;
  const auto until_shown = [&](double scale, std::uint64_t key,
                               std::optional<std::uint64_t> before) {
    for (;;) {
      h.frame(f++, [&](loom_ui::gui::Ui& ui) {
        follow_image(bg, ui.ctx(), {200, 100}, scale, 8192);
      });
      if (bg.shown_key == key) return;
      ASSERT_TRUE(bg.preview_pool) << "the render failed";
      ASSERT_EQ(bg.shown_key, before);
      ASSERT_EQ(bg.texture.has_value(), before.has_value());
      ASSERT_EQ(bg.requested_key, key);
      std::this_thread::yield();
    }
  };
  until_shown(1, 1000, std::nullopt);
  // Zooming in: the picture at 1 stays until the one at 2 is in.
  until_shown(2, 2000, 1000);
  EXPECT_EQ(bg.texture->width, 400);

  // Bytes that are no document: the render fails and the background is given up.
  TextBackground broken;
  const auto junk = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>{'n', 'o', 'p', 'e'});
  follow_editor(broken, h.ctx(), editor, 1, [&](std::size_t, std::size_t) {
    return std::make_shared<RenderPool>(RenderPool::new_inline(junk, {}));
  });
  h.frame(f++, [&](loom_ui::gui::Ui& ui) { follow_image(broken, ui.ctx(), {200, 100}, 1, 8192); });
  EXPECT_TRUE(broken.active);
  EXPECT_FALSE(broken.preview_pool);
  EXPECT_FALSE(broken.texture);
}

TEST(TextBackground, TheTextIsLaidOutAgainOnlyWhenItOrItsStyleChanged) {
  TextBackground bg;
  LineEditor editor = editor_at(0, 0);
  int calls = 0;
  bool fail = false;
  const LayoutText layout = [&](const std::string&, const folium_edit::text::BlockStyle&)
      -> std::expected<folium_edit::text::TextEditLayout, folium_engine::EditError> {
    ++calls;
    if (fail) return std::unexpected(folium_engine::EditError::failed(folium_engine::Reason::diagnostic("no layout")));
    folium_edit::text::TextEditLayout out;
    out.bounds = folium_edit::text::Box{10, 20, 30, 40};
    return out;
  };
  follow_layout(bg, editor, layout);
  follow_layout(bg, editor, layout);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(bg.layout_rect, (folium_edit::text::Box{10, 20, 30, 40}));
  editor.text = "Hello there";
  follow_layout(bg, editor, layout);
  EXPECT_EQ(calls, 2);
  editor.format.color = {1, 0, 0};
  fail = true;
  follow_layout(bg, editor, layout);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(bg.layout_rect);  // an error leaves no bounds
  follow_layout(bg, editor, layout);
  EXPECT_EQ(calls, 3);
}

}  // namespace text_background_test
