// Opening a document whose page tree the rasteriser's reader refuses, beside the same pages
// in a plain tree: 5,000 pages under a chain of 108 /Pages nodes, and under a root whose
// second kid is a branch that loops. The refused trees are shown from a rewrite whose tree
// is flat, so their open also walks, flattens and writes the file once more. No target is
// set for them; the figure to watch is their time over the plain tree's (x_plain).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "folium/engine/session.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_engine::Session;

enum class Shape { Plain, Deep, Looping };

// `pages` pages (sharing one content stream) under the tree `shape` names.
std::string tree_pdf(int pages, Shape shape) {
  constexpr int CHAIN = 108;
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                   "<< /Length 20 >>\nstream\n0 0 m 100 100 l S\n\nendstream"};
  // Objects 4 .. 3 + pages are the pages; the inner nodes come after them.
  const int first_inner = 4 + pages;
  int parent = 2;
  if (shape == Shape::Deep) parent = first_inner + CHAIN - 1;
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    kids += std::to_string(4 + i) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent " + std::to_string(parent) +
                      " 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>");
  }
  const std::string count = " /Count " + std::to_string(pages);
  if (shape == Shape::Plain) {
    objects[1] = "<< /Type /Pages /Kids [" + kids + "]" + count + " >>";
  } else if (shape == Shape::Deep) {
    objects[1] = "<< /Type /Pages /Kids [" + std::to_string(first_inner) + " 0 R]" + count + " >>";
    for (int i = 0; i < CHAIN; ++i) {
      const int num = first_inner + i;
      const std::string below = i + 1 < CHAIN ? std::to_string(num + 1) + " 0 R" : kids;
      objects.push_back("<< /Type /Pages /Parent " + std::to_string(i == 0 ? 2 : num - 1) +
                        " 0 R /Kids [" + below + "]" + count + " >>");
    }
  } else {
    objects[1] = "<< /Type /Pages /Kids [" + kids + std::to_string(first_inner) + " 0 R]" +
                 " /Count " + std::to_string(pages + 1) + " >>";
    objects.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + std::to_string(first_inner + 1) +
                      " 0 R] /Count 1 >>");
    objects.push_back("<< /Type /Pages /Parent " + std::to_string(first_inner) + " 0 R /Kids [" +
                      std::to_string(first_inner) + " 0 R] /Count 1 >>");
  }
  return folium_testing::write_pdf(objects, 1);
}

// The file opened in `s` as the program opens it, on two processors whatever the machine.
auto open_on_two_processors(Session& s, const std::string& pdf) {
  s.faults.processors = [] { return 2u; };
  return s.open("bench.pdf", std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
}

double open_ms(const std::string& pdf) {
  const auto start = std::chrono::steady_clock::now();
  Session s;
  auto id = open_on_two_processors(s, pdf);
  benchmark::DoNotOptimize(id);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void BM_OpenTree(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const std::string pdf = tree_pdf(5000, shape);
  const std::string plain = tree_pdf(5000, Shape::Plain);
  for (auto _ : state) {
    Session s;
    auto id = open_on_two_processors(s, pdf);
    if (!id || s.get(*id)->info.pages.size() != 5000) state.SkipWithError("not 5,000 pages");
    benchmark::DoNotOptimize(id);
  }
  state.counters["x_plain"] = open_ms(pdf) / open_ms(plain);
}
BENCHMARK(BM_OpenTree)
    ->ArgName("shape")
    ->Arg(static_cast<int>(Shape::Plain))
    ->Arg(static_cast<int>(Shape::Deep))
    ->Arg(static_cast<int>(Shape::Looping))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
