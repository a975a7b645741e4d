// The interface foundation's per-frame costs: reading the theme tokens, looking icons
// up, drawing a row of pills (allocations counted per frame), and baking the font atlas
// with and without the simplified Chinese face (time and atlas size reported), and the
// first atlas a start builds ahead for its interface language.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <functional>
#include <string>

#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/system_fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "loom/ui/gui/harness.hpp"

#include "count_allocations.hpp"

using folium_bench::allocations;

namespace {

using namespace folium_ui;

void BM_TokensGet(benchmark::State& state) {
  loom_ui::gui::Harness h;
  theme::apply(h.ctx(), state.range(0) != 0);
  std::int64_t before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(theme::Tokens::get(h.ctx()));
  state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TokensGet)->Arg(0)->Arg(1);

void BM_IconLookup(benchmark::State& state) {
  const auto& set = icons::white_icons::MAP();
  const char* names[] = {"zoom-in", "folder-open", "nope", "x", "chevron-down"};
  std::size_t i = 0;
  std::int64_t before = allocations.load();
  for (auto _ : state) {
    std::string_view name = names[i++ % 5];
    auto known = set.canonical_name(name);
    benchmark::DoNotOptimize(set.uri(known ? *known : "square"));
    benchmark::DoNotOptimize(set.find(known ? *known : "square"));
  }
  state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IconLookup);

// Ten pills per frame (argument 10) against an empty frame (0): the difference is what
// the pills themselves allocate; the frame's own bookkeeping counts in both.
void BM_PillFrame(benchmark::State& state) {
  const int pills = static_cast<int>(state.range(0));
  loom_ui::gui::Harness h;
  icons::install_decoder(h.ctx());
  theme::apply(h.ctx(), false);
  auto draw = [pills](loom_ui::gui::Ui& ui) {
    for (int i = 0; i < pills; ++i)
      widgets::pill_button(ui, {10.0f, 10.0f + 32 * i}, "Open", i == 0);
  };
  double t = 0;
  for (int i = 0; i < 3; ++i) {
    theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(t += 0.016, draw);
  }
  std::int64_t before = allocations.load();
  for (auto _ : state) {
    theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(t += 0.016, draw);
  }
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PillFrame)->Arg(0)->Arg(1)->Arg(10);

// The same frame with bare interactive rectangles: the toolkit's own per-widget
// bookkeeping (registry node, hit area), which the pills share.
void BM_BareWidgetFrame(benchmark::State& state) {
  loom_ui::gui::Harness h;
  const int n = static_cast<int>(state.range(0));
  auto draw = [n](loom_ui::gui::Ui& ui) {
    for (int i = 0; i < n; ++i) {
      ui.interact("bare", {10.0f, 10.0f + 32 * i, 60.0f, 38.0f + 32 * i},
                  loom_ui::gui::Role::Button, "Open");
    }
  };
  double t = 0;
  for (int i = 0; i < 3; ++i) h.frame(t += 0.016, draw);
  std::int64_t before = allocations.load();
  for (auto _ : state) h.frame(t += 0.016, draw);
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BareWidgetFrame)->Arg(1)->Arg(10);

void BM_AtlasBake(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  theme::FontDefinitions defs = theme::installed_font_definitions(kind);
  const std::string chinese = "简体中文界面打开文件保存另存为打印设置帮助关于退出";
  double texels = 0;
  for (auto _ : state) {
    ImFontAtlas atlas;
    theme::InterfaceFonts fonts;
    fonts.set_definitions(defs);
    if (kind == 1) fonts.need_text(chinese);
    for (float size : {11.0f, 12.5f, 13.0f, 13.5f, 17.0f}) {
      fonts.font({"proportional", size});
      fonts.font(theme::medium(size));
      fonts.font(theme::semibold(size));
    }
    fonts.prepare(atlas, 1.0f);
    texels = static_cast<double>(atlas.TexWidth) * atlas.TexHeight;
  }
  state.counters["atlas_texels"] = texels;
  state.SetLabel(kind == 1 ? "zh-hans" : "other");
}
BENCHMARK(BM_AtlasBake)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The build a start runs on its own thread while the window is made, run here on the
// benchmark's thread: the definitions, the atlas with every font and glyph the first frame
// may draw, and the memory given back. The system font files are read by the first
// iteration only, as a process reads them once.
constexpr const char* kFirstLanguages[] = {"en", "pt-BR", "ja", "ar"};

void BM_FirstFontsAhead(benchmark::State& state) {
  const char* language = kFirstLanguages[state.range(0)];
  auto inline_start = [](std::function<void()> work) -> folium_engine::jobs::Started {
    work();
    return {};
  };
  for (auto _ : state) {
    theme::build_first_fonts_ahead(language, 1.0f, inline_start);
    theme::end_first_fonts_ahead(std::chrono::milliseconds(0));
  }
  // What the build holds: its fonts, glyphs and the atlas's size.
  ImFontAtlas atlas;
  theme::InterfaceFonts fonts;
  const std::string code(i18n::Lang::from_pref(language).code());
  fonts.set_definitions(theme::installed_font_definitions(theme::script_kind(code)));
  if (auto lang = i18n::Lang::from_code(code)) fonts.need_text(lang->info().catalog_text);
  fonts.prepare(atlas, 1.0f);
  double glyphs = 0;
  for (const ImFont* f : atlas.Fonts) glyphs += f->Glyphs.Size;
  state.counters["fonts"] = static_cast<double>(atlas.Fonts.Size);
  state.counters["glyphs"] = glyphs;
  state.counters["atlas_texels"] = static_cast<double>(atlas.TexWidth) * atlas.TexHeight;
  state.SetLabel(language);
}
BENCHMARK(BM_FirstFontsAhead)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// What a start asks of the interface language's catalogue on the window's thread, once as
// it sets the first build going and once on the first frame: the characters its texts draw.
void BM_CatalogueCharacters(benchmark::State& state) {
  const auto lang = i18n::Lang::from_code(kFirstLanguages[state.range(0)]);
  const std::string_view text = lang ? lang->info().catalog_text : std::string_view();
  for (auto _ : state) {
    theme::InterfaceFonts fonts;
    fonts.need_text(text);
    benchmark::DoNotOptimize(fonts);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(kFirstLanguages[state.range(0)]);
}
BENCHMARK(BM_CatalogueCharacters)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

// Finding and reading one system fallback face as the first build's definitions do once a
// process: the general fallback, the serif face, the Japanese collection.
void BM_FallbackFontRead(benchmark::State& state) {
  using system_fonts::Fallback;
  constexpr Fallback kWhich[] = {Fallback::Other, Fallback::Serif, Fallback::Japanese};
  const Fallback which = kWhich[state.range(0)];
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto found = system_fonts::find(system_fonts::search_for(which), system_fonts::font_folder(),
                                    nullptr);
    bytes = found ? found->bytes->size() : 0;
    benchmark::DoNotOptimize(found);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FallbackFontRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
