// The dock model at its limits: validating and reading a layout of 8191 nodes and 4096
// panels, one permission-checked action on the application's default layout, and
// fitting 64 tabs into a strip.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "loom/ui/docking/json.hpp"
#include "loom/ui/docking/layout.hpp"
#include "loom/ui/docking/tab_fit.hpp"

namespace {

namespace m = loom_ui::docking::model;
namespace js = loom_ui::docking::json;

// No enumerators are needed: with a fixed underlying type every 16-bit value is a valid Panel,
// which leaves room for the 4096 ids used here.
enum class Panel : std::uint16_t {};

}  // namespace

// A specialization cannot be declared inside the unnamed namespace, so that is closed here and
// reopened below. It must also come before the first use of the JSON functions with Panel.
template <>
struct loom_ui::docking::json::PanelCodec<Panel> {
  // A panel is stored as its plain number, the form that read() turns back into a Panel.
  static nlohmann::json write(const Panel& p) { return static_cast<unsigned>(p); }
  static Read<Panel> read(const Value& v) {
    auto i = read_index(v);
    // A value that is not an index passes its error on to the caller.
    if (!i) return std::unexpected(i.error());
    return static_cast<Panel>(*i);
  }
};

namespace {

using Node = m::Node<Panel>;

// A balanced tree of 4096 one-panel groups: 8191 nodes, 4096 panels, depth 13.
m::Layout<Panel> layout_at_limits() {
  std::vector<Node> level;
  for (unsigned i = 0; i < 4096; ++i) level.push_back(Node::tabs({static_cast<Panel>(i)}, 0));
  // Each round joins neighbours in pairs: 4096 groups become 2048 splits, then 1024, down to one
  // root after 12 rounds. That adds 4095 splits to the 4096 groups, 8191 nodes in all.
  while (level.size() > 1) {
    std::vector<Node> next;
    // An odd last node would be dropped, so the starting count must stay a power of two.
    for (std::size_t i = 0; i + 1 < level.size(); i += 2)
      next.push_back(Node::split(m::SplitAxis::Horizontal, m::SplitSize::ratio(0.5f),
                                 std::move(level[i]), std::move(level[i + 1])));
    level = std::move(next);
  }
  m::Layout<Panel> l;
  l.root = std::move(level[0]);
  return l;
}

void BM_ValidateAtLimits(benchmark::State& state) {
  const auto l = layout_at_limits();
  for (auto _ : state) benchmark::DoNotOptimize(l.validate());
}
BENCHMARK(BM_ValidateAtLimits)->Unit(benchmark::kMicrosecond);

void BM_ReadLayoutAtLimits(benchmark::State& state) {
  // Writing the text happens once, before the loop; only reading it is timed.
  const std::string text = js::write_layout(layout_at_limits()).dump();
  for (auto _ : state) {
    auto l = js::parse_layout<Panel>(text);
    benchmark::DoNotOptimize(l);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLayoutAtLimits)->Unit(benchmark::kMillisecond);

void BM_ApplyOnDefaultLayout(benchmark::State& state) {
  const Panel canvas{0}, tools{1}, inspector{2};
  m::Layout<Panel> start;
  // Tools come first, then a nested split with the canvas before the inspector.
  start.root =
      Node::split(m::SplitAxis::Horizontal, m::SplitSize::fixed_first(272), Node::tabs({tools}, 0),
                  Node::split(m::SplitAxis::Horizontal, m::SplitSize::fixed_second(330),
                              Node::tabs({canvas}, 0), Node::tabs({inspector}, 0)));
  auto permissions = [&](const Panel& p) {
    // The canvas has all four permissions off, yet it is only the target of the move below; the
    // panel that moves is the inspector, with default permissions.
    return p == canvas ? m::Permissions{false, false, false, false} : m::Permissions{};
  };
  for (auto _ : state) {
    // Every iteration starts from a copy, so moves do not pile up. The copy is part of the
    // measured time.
    m::Layout<Panel> l = start;
    auto r = l.apply_with_permissions(
        m::Move<Panel>{inspector, canvas, m::Placement<Panel>::split(m::Zone::Left)}, permissions);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ApplyOnDefaultLayout);

void BM_FitSixtyFourTabs(benchmark::State& state) {
  std::vector<float> widths;
  // Widths cycle through 60, 73, 86 and so on to 138. They add up to 6297, far above the 900
  // passed to fit().
  for (int i = 0; i < 64; ++i) widths.push_back(60.0f + static_cast<float>(i % 7) * 13.0f);
  for (auto _ : state) benchmark::DoNotOptimize(loom_ui::tabs::fit(widths, 40, 900, 40, 22));
}
BENCHMARK(BM_FitSixtyFourTabs);

}  // namespace

BENCHMARK_MAIN();
