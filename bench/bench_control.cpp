// The control channel's answers that do real work on the UI thread: the state snapshot
// with twenty open tabs (target: under 1 ms), the screenshot answer of a 1920 × 1080
// window image, cropped, made straight-alpha, encoded as PNG and Base64 (target: under
// 80 ms), the widget tree the plug-in keeps at the end of a pass of 5,000 widgets
// (target: under 0.5 ms) and ui.inspect over that tree (target: under 2 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/documents/opener.hpp"
#include <nlohmann/json.hpp>
#include <tuple>
#include "folium/ui/control/host.hpp"
#include "folium/ui/control/input.hpp"
#include "folium/ui/control/queries.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

void BM_StateWithTwentyTabs(benchmark::State& state) {
  auto app = folium_ui::FoliumApp::create();
  for (int i = 0; i < 20; ++i)
    (void)opener_of(*app).open_bytes_with_focus("doc" + std::to_string(i) + ".pdf", std::nullopt,
                                             folium_testing::blank_pdf_bytes(10), true);
  folium_ui::ControlWindow window(*app);
  folium_ui::control::Host host(window);
  std::size_t members = 0;
  for (auto _ : state) {
    nlohmann::json snapshot = host.state();
    members = snapshot["documents"].size();
    benchmark::DoNotOptimize(snapshot);
  }
  state.counters["documents"] = static_cast<double>(members);
}
BENCHMARK(BM_StateWithTwentyTabs)->Unit(benchmark::kMicrosecond);

void BM_ScreenshotAnswer1920x1080(benchmark::State& state) {
  loom_ui::gui::Image image{1920, 1080, std::vector<std::uint8_t>(1920 * 1080 * 4)};
  // A window-like picture: flat areas with some translucent and varied pixels.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    const std::size_t p = i / 4, x = p % 1920, y = p / 1920;
    const bool page = x > 400 && x < 1500 && y > 60;
    image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] =
        page ? static_cast<std::uint8_t>((x * y) % 7 == 0 ? 20 : 250) : 40;
    image.rgba[i + 3] = (x + y) % 97 == 0 ? 128 : 255;
  }
  std::size_t text = 0;
  for (auto _ : state) {
    auto answer = folium_ui::control::screenshot_answer(image, std::nullopt, 1.0f);
    text = (*answer)["png_base64"].get_ref<const std::string&>().size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["base64_bytes"] = static_cast<double>(text);
}
BENCHMARK(BM_ScreenshotAnswer1920x1080)->Unit(benchmark::kMillisecond);

// A window's worth of widgets: rows of buttons, check boxes and fields in groups of ten
// under a group widget each, with labels, values and some tips.
std::vector<loom_ui::gui::WidgetNode> five_thousand_widgets() {
  using loom_ui::gui::Role;
  std::vector<loom_ui::gui::WidgetNode> widgets;
  widgets.reserve(5000);
  const Role roles[] = {Role::Button, Role::CheckBox, Role::TextField, Role::MenuItem, Role::Tab};
  for (std::uint64_t i = 0; i < 5000; ++i) {
    loom_ui::gui::WidgetNode w;
    w.id = 1000 + i;
    const bool group = i % 10 == 0;
    w.parent = group ? 1 : 1000 + i - i % 10;
    w.role = group ? Role::Group : roles[i % 5];
    w.label = (group ? "Section " : "Command number ") + std::to_string(i);
    if (w.role == Role::TextField) w.value = "typed text " + std::to_string(i);
    if (i % 7 == 0) w.description = "What the control number " + std::to_string(i) + " does";
    w.flags.clickable = !group;
    w.flags.focusable = !group;
    w.bounds = {static_cast<float>(i % 40) * 40, static_cast<float>(i / 40) * 8,
                static_cast<float>(i % 40) * 40 + 36, static_cast<float>(i / 40) * 8 + 7};
    widgets.push_back(std::move(w));
  }
  return widgets;
}

void BM_TreeOfFiveThousandWidgets(benchmark::State& state) {
  const auto widgets = five_thousand_widgets();
  loom_ui::gui::Harness harness;
  auto shared = std::make_shared<folium_ui::control::FrameShared>();
  folium_ui::control::ControlPlugin plugin(shared);
  const loom_ui::gui::PassOutput output{&widgets, loom_ui::gui::Id{1500}};
  for (auto _ : state) {
    plugin.output_hook(harness.ctx(), output);
    benchmark::DoNotOptimize(shared->tree.nodes.data());
  }
  state.counters["nodes"] = static_cast<double>(shared->tree.nodes.size());
}
BENCHMARK(BM_TreeOfFiveThousandWidgets)->Unit(benchmark::kMicrosecond);

void BM_InspectFiveThousandWidgets(benchmark::State& state) {
  folium_ui::control::FrameShared shared;
  shared.tree = folium_ui::control::build_tree(five_thousand_widgets(), loom_ui::gui::Id{1500});
  // Every node listed (no limit reached), the heaviest answer; and a text query.
  const nlohmann::json params =
      state.range(0) == 0 ? nlohmann::json{{"limit", 10000}} : nlohmann::json{{"query", "number 4"}};
  std::size_t count = 0;
  for (auto _ : state) {
    auto answer = folium_ui::control::inspect(shared, params);
    count = std::get<folium_ui::control::AnswerNow>(answer).value["count"].get<std::size_t>();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["matched"] = static_cast<double>(count);
}
BENCHMARK(BM_InspectFiveThousandWidgets)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
