// Laying dynamic XFA forms out into pages. Targets: a 20-page form of one table of 600 rows,
// three fields a row, under 40 ms; 50 data instances of a subform holding 20 fields in
// nested subforms under 20 ms. A draw of 20,000 one-line paragraphs cut across about 330
// pages under 40 ms: each cut looks at the lines of its own page, not at all the lines left.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/xfa/data.hpp"
#include "folium/xfa/layout.hpp"

namespace xfa_layout_bench {

using namespace folium_xfa::model;

Node text_field(const std::string& name, double w, double h) {
  Field f;
  f.common.name = name;
  f.common.w = w;
  f.common.h = h;
  return Node(std::move(f));
}

Node subform(Layout layout, std::vector<Node> children, std::string name) {
  Subform s;
  s.layout = layout;
  s.children = std::move(children);
  s.common.name = std::move(name);
  return Node(std::move(s));
}

// 600 rows of 24 points: 30 rows to each 720-point content area, 20 pages.
Template table_form() {
  Subform table;
  table.layout = Layout::Table;
  table.common.name = "table";
  table.column_widths = {180, 180, 180};
  for (int r = 0; r < 600; ++r)
    table.children.push_back(subform(Layout::Row,
                                     {text_field("a", 180, 24), text_field("b", 180, 24), text_field("c", 180, 24)},
                                     "row"));
  Template t;
  t.root.layout = Layout::Tb;
  t.root.common.name = "form1";
  t.root.children.push_back(Node(std::move(table)));
  return t;
}

void TableOf600Rows(benchmark::State& state) {
  const Template form = table_form();
  std::size_t pages = 0;
  for (auto _ : state) {
    auto laid = folium_xfa::layout::layout(form, nullptr);
    if (!laid) {
      state.SkipWithError(laid.error().message().c_str());
      return;
    }
    pages = laid->pages.size();
    benchmark::DoNotOptimize(laid->pages.data());
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(TableOf600Rows)->Unit(benchmark::kMillisecond);

// One repeating subform with 50 data rows; each instance nests four subforms of five fields.
void FiftyInstancesOfTwentyFields(benchmark::State& state) {
  std::vector<Node> groups;
  for (int g = 0; g < 4; ++g) {
    std::vector<Node> fields;
    for (int f = 0; f < 5; ++f) fields.push_back(text_field("f" + std::to_string(f), 100, 20));
    groups.push_back(subform(Layout::LrTb, std::move(fields), "g" + std::to_string(g)));
  }
  Node item = subform(Layout::Tb, std::move(groups), "item");
  item.subform()->occur_max = std::nullopt;
  Template form;
  form.root.layout = Layout::Tb;
  form.root.common.name = "form1";
  form.root.children.push_back(std::move(item));
  folium_xfa::data::DataNode data{"data", "", {{"form1", "", {}}}};
  for (int i = 0; i < 50; ++i) data.children[0].children.push_back({"item", "", {}});
  std::size_t widgets = 0;
  for (auto _ : state) {
    auto laid = folium_xfa::layout::layout(form, &data);
    if (!laid) {
      state.SkipWithError(laid.error().message().c_str());
      return;
    }
    widgets = 0;
    for (const auto& p : laid->pages) widgets += p.items.size();
    benchmark::DoNotOptimize(widgets);
  }
  state.counters["items"] = static_cast<double>(widgets);
}
BENCHMARK(FiftyInstancesOfTwentyFields)->Unit(benchmark::kMillisecond);

// One draw far taller than a page: its 20,000 lines are cut page by page.
void LongTextCutAcrossPages(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  Draw d;
  d.value = Value{text};
  d.common.w = 300;  // no height: the draw grows with its text
  Subform root;
  root.layout = Layout::Tb;
  root.common.name = "form1";
  root.children.push_back(Node(std::move(d)));
  Template form;
  form.root = std::move(root);
  for (auto _ : state) {
    auto laid = folium_xfa::layout::layout(form, nullptr);
    if (!laid || laid->pages.size() < 300) state.SkipWithError("the text did not run across its pages");
    benchmark::DoNotOptimize(laid);
  }
}
BENCHMARK(LongTextCutAcrossPages)->Unit(benchmark::kMillisecond);

}  // namespace xfa_layout_bench

BENCHMARK_MAIN();
