// The Tags tab over 100,000 tags, once they are listed: a frame of the unfolded tree (target:
// under 8 ms, only the rows in view laid out), a frame with a tag halfway down selected (its
// draft compared with it every frame), and a frame with a search typed (every tag matched
// against it, ancestors climbed through a map; no target).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_peers.hpp"
#include "folium/ui/a11y/tags_ui.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

// A namespace of its own: the test build compiles the benchmarks in batches.
namespace bench_tags_tab {
namespace {

using folium_bench::thread_seconds;
using folium_a11y::tags::TagInfo;
namespace tags_ui = folium_ui::tags_ui;

// A root over 1,000 sections of 99 paragraphs each, every paragraph titled.
std::vector<TagInfo> hundred_thousand() {
  std::vector<TagInfo> tags;
  tags.reserve(100'000);
  const auto add = [&](std::uint32_t num, std::string type, std::size_t depth,
                       std::optional<std::uint32_t> parent, std::optional<std::string> title) {
    TagInfo t;
    t.id = {num, 0};
    t.tag_type = std::move(type);
    t.depth = depth;
    if (parent) t.parent = folium_cos::object::ObjRef{*parent, 0};
    t.title = std::move(title);
    t.page = num % 50;
    tags.push_back(std::move(t));
  };
  add(5, "Document", 0, std::nullopt, std::nullopt);
  std::uint32_t next = 6;
  for (int s = 0; s < 1000; ++s) {
    const std::uint32_t section = next++;
    add(section, "Sect", 1, 5, "Section " + std::to_string(s + 1));
    for (int p = 0; p < 99 && tags.size() < 100'000; ++p)
      add(next++, p % 10 == 0 ? "Figure" : "P", 2, section, "Paragraph " + std::to_string(p + 1));
  }
  return tags;
}

struct Tab {
  std::vector<TagInfo> tags = hundred_thousand();
  loom_ui::gui::Harness h{{360, 1000}};
  tags_ui::State state;
  folium_engine::DocId doc{1};
  double now = 0;
  void frame() {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) {
      folium_ui::panels::Column col(ui.child("tab", ui.rect()));
      benchmark::DoNotOptimize(
          tags_ui::tab(col, folium_ui::theme::Tokens::get(ui.ctx()), state, doc, tags, true));
    });
  }
};

void run(benchmark::State& state, Tab& tab) {
  folium_bench::slowest_kept_frame(state, [&] { tab.frame(); });
}

void BM_TagsTabFrame(benchmark::State& state) {
  Tab tab;
  run(state, tab);
}
BENCHMARK(BM_TagsTabFrame)->Unit(benchmark::kMicrosecond);

void BM_TagsTabFrameMiddleSelected(benchmark::State& state) {
  Tab tab;
  tab.frame();
  tab.state.selected = tab.tags[50'000].id;
  tab.state.draft = tags_ui::Draft::from_tag(tab.tags[50'000]);
  run(state, tab);
}
BENCHMARK(BM_TagsTabFrameMiddleSelected)->Unit(benchmark::kMicrosecond);

void BM_TagsTabFrameSearching(benchmark::State& state) {
  Tab tab;
  // Typed into the tab of this document (a tab drawn for another starts afresh).
  tab.state.doc = tab.doc;
  tab.state.query = "figure";
  run(state, tab);
}
BENCHMARK(BM_TagsTabFrameSearching)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_tags_tab

BENCHMARK_MAIN();
