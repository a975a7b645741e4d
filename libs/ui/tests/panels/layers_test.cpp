// The inspector's Layers tab: one checkbox row per layer, the toggle carried out after the
// frame (the renderer's choices change, the pages are drawn again, no undo step), and the
// rows' look.

#include <gtest/gtest.h>

#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/panels/panels.hpp"
#include "panel_screen.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"

namespace folium_ui::panels {
namespace layers_tab_test {

namespace gui = loom_ui::gui;
using folium_render::inspect::DocInfo;

const std::string kLongName(120, 'W');

// Three layers: two named Red and one with a name far wider than the panel.
std::unique_ptr<FoliumApp> with_layers() {
  const std::string text = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R 6 0 R] "
       "/D << /ON [4 0 R 5 0 R 6 0 R] >> >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /OCG /Name (Red) >>", "<< /Type /OCG /Name (Red) >>",
       "<< /Type /OCG /Name (" + kLongName + ") >>"});
  return app_showing(RightPanel::Layers, "layers.pdf", {text.begin(), text.end()});
}

using Screen = PanelScreen;

// A held page image whose key tells whether it was dropped.
void hold_image(canvas::DocView& view) { view.render.textures[0] = canvas::PageTex{"page", 1, 1, nullptr, 7}; }
bool image_dropped(const canvas::DocView& view) {
  return view.render.textures.at(0).key == canvas::kStaleKey;
}

TEST(LayersTab, AClickHidesTheLayerAndThePagesAreDrawnAgain) {
  auto app = app_showing(RightPanel::Layers, "doc.pdf", folium_testing::blank_pdf_bytes(1));
  Screen s;
  s.settle(*app);
  EXPECT_TRUE(s.h.ctx().registry().find(Role::Label, "This document has no layers."));

  app = with_layers();
  const auto* doc = app->session.get(app->tabs[0]->view.doc);
  const std::size_t undo_before = doc->editor ? doc->editor->undo.size() : 0;
  s.settle(*app);
  auto rows = s.all(Role::CheckBox);
  ASSERT_EQ(rows.size(), 3u);
  // Equal names are two rows, each with its own place.
  EXPECT_EQ(rows[0].label, "Red");
  EXPECT_EQ(rows[1].label, "Red");
  EXPECT_NE(rows[0].id, rows[1].id);
  for (const auto& r : rows) EXPECT_TRUE(r.flags.toggled);
  EXPECT_EQ(layer_tooltip(true), "Hide layer");

  hold_image(app->tabs[0]->view);
  s.h.ctx().registry().queue({rows[1].id, gui::ActionKind::Click, {}});
  s.settle(*app);
  doc = app->session.get(app->tabs[0]->view.doc);
  EXPECT_TRUE(doc->info.layers[0].visible);
  EXPECT_FALSE(doc->info.layers[1].visible);
  // The renderer takes the new choice; the page images are drawn again.
  ASSERT_TRUE(doc->render.layers);
  ASSERT_EQ(doc->render.layers->size(), 3u);
  EXPECT_FALSE((*doc->render.layers)[1].visible);
  EXPECT_TRUE((*doc->render.layers)[0].visible);
  EXPECT_TRUE(image_dropped(app->tabs[0]->view));
  rows = s.all(Role::CheckBox);
  EXPECT_TRUE(rows[0].flags.toggled);
  EXPECT_FALSE(rows[1].flags.toggled);
  EXPECT_EQ(layer_tooltip(false), "Show layer");
  // Nothing was written: no undo step, the document unchanged.
  EXPECT_EQ(doc->editor ? doc->editor->undo.size() : 0, undo_before);
  EXPECT_FALSE(doc->modified);

  // Asking for the visibility a layer already has drops nothing.
  hold_image(app->tabs[0]->view);
  Outcome same;
  same.layer = LayerToggle{0, true};
  apply_outcome(*app, std::move(same));
  EXPECT_FALSE(image_dropped(app->tabs[0]->view));
  // Nor does a place past the list.
  Outcome past;
  past.layer = LayerToggle{9, false};
  apply_outcome(*app, std::move(past));
  EXPECT_FALSE(image_dropped(app->tabs[0]->view));
}

TEST(LayersTab, RowsShortenLongNamesAndMuteHiddenOnes) {
  DocInfo info;
  info.layers = {{kLongName, {}, true}, {"Hidden", {}, false}};
  Harness h{{300, 400}};
  std::optional<LayerToggle> toggle;
  testing::Painted painted;
  Tokens tokens;
  for (int i = 0; i < 2; ++i)
    testing::frame(h, 0.016 * (i + 1), [&](gui::Ui& ui) {
      tokens = Tokens::get(ui.ctx());
      painted = testing::painted_by(ui, [&] {
        Column col(ui);
        layers_body(col, tokens, info, toggle);
      });
    });
  // The long name stays inside the row less its 40 points; the hidden one is muted.
  const Rect name = painted.bounds_of(tokens.text);
  EXPECT_GE(name.x0, 32);
  EXPECT_LE(name.x1, 300 - 8 + 0.5f);
  const Rect muted = painted.bounds_of(tokens.text_muted);
  EXPECT_GE(muted.y0, 32);  // the second row
  EXPECT_FALSE(toggle);
  // The press wash: nothing at rest, the hover colour when hovered, the pressed one held.
  EXPECT_EQ(layer_row_fill(tokens, 0, 0).a, 0);
  EXPECT_EQ(layer_row_fill(tokens, 1, 0), tokens.hover);
  EXPECT_EQ(layer_row_fill(tokens, 1, 1), tokens.pressed);
}

}  // namespace layers_tab_test
}  // namespace folium_ui::panels
