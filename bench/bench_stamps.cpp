// The custom stamps' settings read back (8 stamps of 4 MiB, each decoded from Base64), and
// one headless frame of the tools panel's stamp palette with three custom stamps.
#include <benchmark/benchmark.h>

#include "folium/ui/app.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/comments/stamps_ui.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/comments/stamp_palette.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

namespace stamps_ui = folium_ui::stamps_ui;

void BM_ReadCustomStamps(benchmark::State& state) {
  auto app = folium_ui::FoliumApp::create();
  std::vector<std::uint8_t> bytes(stamps_ui::kMaxStampBytes);
  // The cast keeps the low byte, so the values run 7, 138, 13 (269 - 256) and on. As 131 is odd,
  // all 256 values come up before the pattern repeats.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  for (int i = 0; i < 8; ++i)
    custom_stamps_of(*app).add_custom({"Bench", "stamp " + std::to_string(i), "s.png", 0,
                                  folium_cos::bytes::make_buffer(bytes)});
  // Written once, outside the loop; only reading it back is timed.
  const std::string text = app->persist();
  for (auto _ : state) {
    auto read = stamps_ui::decode(text);
    // Keeps a decode that gave up early from passing as a fast one.
    if (read.size() != 8) state.SkipWithError("not every stamp was read");
    benchmark::DoNotOptimize(read);
  }
  // Counts the encoded text, not the images: Base64 turns three bytes into four characters, so 32
  // MiB of stamps are about 43 MiB of text.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadCustomStamps)->Unit(benchmark::kMillisecond);

// The whole settings text read back, the stamps among the other keys.
void BM_RestoreWithCustomStamps(benchmark::State& state) {
  auto app = folium_ui::FoliumApp::create();
  std::vector<std::uint8_t> bytes(stamps_ui::kMaxStampBytes, 0x5a);
  for (int i = 0; i < 8; ++i)
    custom_stamps_of(*app).add_custom({"Bench", "stamp", "s.png", 0, folium_cos::bytes::make_buffer(bytes)});
  const std::string text = app->persist();
  // One second instance takes every restore, so from the second round on it already holds eight
  // stamps. The count below must still be eight: a restore that added to the list would give
  // sixteen and end in an error.
  auto back = folium_ui::FoliumApp::create();
  for (auto _ : state) {
    back->restore(text);
    if (custom_stamps_of(*back).custom().size() != 8) state.SkipWithError("not every stamp was read");
  }
}
BENCHMARK(BM_RestoreWithCustomStamps)->Unit(benchmark::kMillisecond);

void BM_StampPaletteFrame(benchmark::State& state) {
  loom_ui::gui::Harness h({320, 2000});
  auto app = folium_ui::FoliumApp::create();
  // The first two stamps go under "Mine" and the third under "Legal", so the palette has two
  // groups of names to show.
  for (int i = 0; i < 3; ++i)
    custom_stamps_of(*app).add_custom({i == 2 ? "Legal" : "Mine", "stamp " + std::to_string(i), "s.png",
                                  0, folium_cos::bytes::make_buffer({1, 2, 3})});
  custom_stamps_of(*app).arm(folium_annot::StampKind::SignHere);
  folium_ui::icons::install_decoder(h.ctx());
  // Shared by the warm-up and the timed loop, so both draw the same palette with the same stamp
  // armed.
  const auto draw = [&](loom_ui::gui::Ui& ui) {
    (void)folium_ui::panels::stamp_palette(folium_ui::services_of(*app).workspace, custom_stamps_of(*app), ui,
                                          0, folium_ui::theme::Tokens::get(ui.ctx()));
  };
  double now = 0;
  // Three untimed frames come first, with the fonts prepared before each, so work done only on the
  // first frames stays out of the figure.
  for (int i = 0; i < 3; ++i) {
    now += 0.016;
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now, draw);
  }
  for (auto _ : state) {
    // The clock runs on from the warm-up in steps of 16 ms, about 60 frames a second, and never
    // goes back.
    now += 0.016;
    h.frame(now, draw);
  }
}
BENCHMARK(BM_StampPaletteFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
