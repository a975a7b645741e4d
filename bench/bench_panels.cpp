// The side panels' per-frame work: the Pages tab of a 1,000-page document with every
// cell laid out, the Attachments tab of 1,000 files, the Search tab with 2,000 result
// lines, and the workspace's bookkeeping around the dock (validate, two visibility calls,
// the reveal queue and publishing the flags).
#include <benchmark/benchmark.h>

#include "folium/render/text/page_text.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/panels/panels.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

namespace panels = folium_ui::panels;
namespace docking = folium_ui::docking;

// A tab's body drawn with `body(column, tokens)` in a column the panel's width: two frames to
// settle the fonts, then one frame an iteration.
template <class Body>
void tab_frames(benchmark::State& state, const Body& body) {
  loom_ui::gui::Harness h({330, 1000});
  double now = 0;
  // The clock is simulated: each call moves it on by 16 ms however long the drawing took, so
  // anything timed by `now` advances the same on a slow machine as on a fast one. The column is
  // built anew inside the frame, and its final `y` is read so that the layout cannot be optimised
  // away.
  auto frame = [&] {
    now += 0.016;
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now, [&](loom_ui::gui::Ui& ui) {
      panels::Column col(ui);
      body(col, panels::Tokens::get(ui.ctx()));
      benchmark::DoNotOptimize(col.y);
    });
  };
  frame();
  frame();
  for (auto _ : state) frame();
}

void BM_PagesTabThousandPages(benchmark::State& state) {
  folium_render::inspect::DocInfo info;
  // The page list and `page_count` are set separately and have to agree; the labels run from "1"
  // to "1000".
  info.pages.resize(1000);
  for (std::size_t i = 0; i < info.pages.size(); ++i) info.pages[i].label = std::to_string(i + 1);
  panels::PagesState pages;
  pages.page_count = 1000;
  panels::PanelsView view;
  std::size_t wanted = 0;
  // Requests for thumbnails are only counted, so no page is rendered and the time is that of the
  // tab itself.
  view.need_thumbnail = [&](std::uint64_t, bool) { ++wanted; };
  std::optional<panels::NavAction> nav;
  tab_frames(state, [&](panels::Column& col, const panels::Tokens& tokens) {
    panels::pages_body(col, tokens, info, pages, view, true, false, nav);
  });
  benchmark::DoNotOptimize(wanted);
}
BENCHMARK(BM_PagesTabThousandPages)->Unit(benchmark::kMillisecond);

void BM_AttachmentsTabThousandFiles(benchmark::State& state) {
  folium_render::inspect::DocInfo info;
  info.pages.resize(10);
  // Names alternate between the two extensions (0 is .txt, 1 is .pdf), and `i % 10` keeps each
  // annotation's page index within the ten pages made above.
  for (std::size_t i = 0; i < 1000; ++i)
    info.attachments.push_back(
        {4096 + i, "attachment " + std::to_string(i) + (i % 2 ? ".pdf" : ".txt"), "notes",
         {folium_render::inspect::AttachmentSource::Annotation{i % 10, 0}}});
  std::optional<panels::AttachmentRequest> request;
  tab_frames(state, [&](panels::Column& col, const panels::Tokens& tokens) {
    panels::attachments_body(col, tokens, info, request);
  });
}
BENCHMARK(BM_AttachmentsTabThousandFiles)->Unit(benchmark::kMillisecond);

void BM_SearchTabTwoThousandLines(benchmark::State& state) {
  auto app = folium_ui::FoliumApp::create();
  (void)opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                           folium_testing::blank_pdf_bytes(4), true);
  // A reference into the app's own tab: the layers and the query set below are what the search
  // body is later given.
  auto& view = app->tabs[0]->view;
  // 4 pages of 625 hits each: 2,500 results, 2,000 of them listed.
  for (std::uint64_t p = 0; p < 4; ++p) {
    auto layer = std::make_shared<folium_render::text::PageText>();
    // Each word is four one-letter glyphs sharing one rectangle, 10 units below the previous
    // word's: word 3 spans 30 to 40. Eight consecutive words get the same number from `w / 8`, so
    // 0 to 7 get 0 and 624 gets 78. The last argument is true for the first letter alone, as
    // "word" has a single w.
    for (int w = 0; w < 625; ++w)
      for (char c : std::string("word")) {
        folium_render::text::TextGlyph g;
        g.text = std::string(1, c);
        g.rect = {0, 10.0f * static_cast<float>(w), 6, 10.0f * static_cast<float>(w) + 10};
        layer->push(g, static_cast<std::uint32_t>(w / 8), c == 'w');
      }
    // The blank pages hold no text of their own, so the handmade layers are put straight into the
    // view.
    view.render.text_layers[p] = layer;
  }
  // Find is opened before the query is set, because the next line dereferences `view.find`.
  view.open_find(true);
  view.find->query = "word";
  const auto& info = app->session.get(view.doc)->info;
  tab_frames(state, [&](panels::Column& col, const panels::Tokens& tokens) {
    panels::search_body(col, tokens, info, view);
  });
  benchmark::DoNotOptimize(view.find->matches.size());
}
BENCHMARK(BM_SearchTabTwoThousandLines)->Unit(benchmark::kMillisecond);

// No frame is drawn here. The dock and workspace live across iterations, so each pass starts from
// the state the last one left.
void BM_WorkspaceBookkeeping(benchmark::State& state) {
  auto app = folium_ui::FoliumApp::create();
  docking::Dock& dock = folium_ui::dock_of(*app);
  dock.state().right = folium_ui::RightPanel::Pages;
  docking::Workspace ws = docking::Workspace::defaults();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ws.validate());
    benchmark::DoNotOptimize(ws.set_visible(docking::Panel::Tools, dock.state().left_open));
    benchmark::DoNotOptimize(ws.set_visible(docking::Panel::Inspector, true));
    // One reveal is queued in every pass so that the drain has work to do, and the flags are
    // published last, from the layout as the reveal left it.
    dock.state().pending_reveals.push_back(docking::Panel::Inspector);
    dock.drain_reveals(ws);
    dock.publish_visibility(ws.layout);
  }
}
BENCHMARK(BM_WorkspaceBookkeeping)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
