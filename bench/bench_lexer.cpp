// Objects per second read by the lexer over a large dump of mixed objects, indirect objects
// with stream data per second through parse_indirect_in, and page dictionaries per second read
// for the page walk's keys.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/parser.hpp"
#include "folium/testing/buffers.hpp"

namespace {

using namespace folium_cos;

// About 100k top-level objects of every kind, nested a little, deterministic.
const std::string& object_dump() {
  static const std::string dump = [] {
    std::mt19937 rng(42);
    std::string out;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 100000; ++i) {
      switch (pick(9)) {
        case 0:
          out += std::to_string(pick(100000));
          break;
        case 1:
          out += "-" + std::to_string(pick(1000)) + "." + std::to_string(pick(1000));
          break;
        case 2:
          out += "(Some text \\(with\\) escapes\\n and \\101 octal)";
          break;
        case 3:
          out += "<48656C6C6F20776F726C64>";
          break;
        case 4:
          out += "/Name" + std::to_string(pick(50)) + "#20x";
          break;
        case 5:
          out += std::to_string(pick(5000)) + " 0 R";
          break;
        case 6:
          out += "[0 0 612 792 1.5 /XYZ null true]";
          break;
        case 7:
          out +=
              "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 595.28 841.89] /Resources << "
              "/Font << /F1 " +
              std::to_string(pick(900)) + " 0 R >> >> /Contents 12 0 R >>";
          break;
        default:
          out += "% a comment\nfalse";
          break;
      }
      out += pick(2) ? "\n" : " ";
    }
    return out;
  }();
  return dump;
}

void BM_LexObjects(benchmark::State& state) {
  const std::string& dump = object_dump();
  std::int64_t objects = 0;
  for (auto _ : state) {
    parser::Lexer lx(dump);
    while (true) {
      lx.skip_ws();
      if (lx.at_end()) break;
      auto r = lx.object();
      if (!r) state.SkipWithError(r.error().message().c_str());
      benchmark::DoNotOptimize(r);
      ++objects;
    }
  }
  state.SetItemsProcessed(objects);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dump.size()));
}
BENCHMARK(BM_LexObjects)->Unit(benchmark::kMillisecond);

// A file-like buffer of indirect objects, a third of them streams (half with a wrong
// /Length, repaired by searching for endstream).
struct File {
  bytes::Buffer buf;
  std::vector<std::size_t> offsets;
};

const File& indirect_file() {
  static const File file = [] {
    std::string text = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    const std::string data(400, 'q');
    for (int i = 1; i <= 30000; ++i) {
      offsets.push_back(text.size());
      text += std::to_string(i) + " 0 obj\n";
      if (i % 3 == 0) {
        const std::size_t len = (i % 2 == 0) ? data.size() : data.size() + 7;
        text += "<< /Length " + std::to_string(len) + " >>\nstream\n" + data + "\nendstream\n";
      } else {
        text += "<< /Type /Annot /Rect [10 20 30 40] /Contents (note " + std::to_string(i) +
                ") /P 4 0 R >>\n";
      }
      text += "endobj\n";
    }
    return File{folium_testing::buffer_of(text), std::move(offsets)};
  }();
  return file;
}

void BM_ParseIndirect(benchmark::State& state) {
  const File& f = indirect_file();
  std::int64_t objects = 0;
  for (auto _ : state) {
    for (const std::size_t off : f.offsets) {
      auto r = parser::parse_indirect_in(*f.buf, f.buf, off, parser::no_lengths);
      if (!r) state.SkipWithError(r.error().message().c_str());
      benchmark::DoNotOptimize(r);
      ++objects;
    }
  }
  state.SetItemsProcessed(objects);
}
BENCHMARK(BM_ParseIndirect)->Unit(benchmark::kMillisecond);

}  // namespace

// Page dictionaries as a large file's object streams hold them (a box of integers, one of
// reals on every fourth page, a font dictionary stepped over), read for the page walk's keys.
void BM_SkimPageDictionaries(benchmark::State& state) {
  static const std::vector<std::string> pages = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 50000; ++i)
      out.push_back("/Contents " + std::to_string(50000 + i) +
                    " 0 R /MediaBox [ " + (i % 4 == 0 ? "0 0 595.276 841.89" : "0 0 612 792") +
                    " ] /Parent 3 0 R /Resources << /Font << /F1 4 0 R >> >> /Type /Page >>");
    return out;
  }();
  const std::string_view wanted[] = {"Type",     "Parent",  "Kids",   "Count",  "MediaBox",
                                     "CropBox",  "Rotate",  "UserUnit", "Annots", "Contents"};
  std::vector<std::string> others;
  for (auto _ : state) {
    for (const auto& page : pages) {
      parser::Lexer lx(page);
      others.clear();
      std::size_t deepest = 0;
      auto read = lx.dict_body_only(0, wanted, others, deepest);
      if (!read) state.SkipWithError(read.error().message().c_str());
      benchmark::DoNotOptimize(read);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pages.size()));
}
BENCHMARK(BM_SkimPageDictionaries)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
