// Saving: an incremental update of one changed object in a 100 MB file beside plain
// copies of the same bytes, and a full rewrite of a file of 100,000 objects beside qpdf
// writing object streams for the same file.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/testing/bench_tools.hpp"

namespace {

using folium_cos::document::Document;
using folium_cos::object::Dict;

// A classic one-revision file: catalog 1, page tree 2, then `count` objects made by
// `body`, all reachable from the catalog's /FLItems array.
template <class Body>
std::vector<std::uint8_t> make_file(std::uint32_t count, Body&& body) {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::uint64_t> offsets;
  offsets.push_back(out.size());
  out += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /FLItems [";
  for (std::uint32_t i = 0; i < count; ++i) out += std::to_string(i + 3) + " 0 R ";
  out += "] >>\nendobj\n";
  offsets.push_back(out.size());
  out += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
  for (std::uint32_t i = 0; i < count; ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 3) + " 0 obj\n" + body(i) + "\nendobj\n";
  }
  const std::size_t xref_at = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (auto off : offsets) {
    std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(off));
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

const std::vector<std::uint8_t>& big_file() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::string data(100 * 1024, 'x');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 23);
    return make_file(1000, [&](std::uint32_t) {
      return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    });
  }();
  return bytes;
}

Document open_bytes(const std::vector<std::uint8_t>& bytes) {
  auto doc = Document::open(folium_cos::bytes::make_buffer(bytes));
  if (!doc) std::abort();
  return std::move(*doc);
}

void BM_IncrementalOneChange100MB(benchmark::State& state) {
  Document doc = open_bytes(big_file());
  (void)doc.update_dict(2, 0, [](Dict& d) { d.set("FLChanged", true); });
  folium_cos::writer::WriteOptions opts;
  for (auto _ : state) {
    auto out = folium_cos::writer::write_incremental(doc, opts);
    benchmark::DoNotOptimize(out->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(big_file().size()));
}
BENCHMARK(BM_IncrementalOneChange100MB)->Unit(benchmark::kMillisecond);

void BM_PlainCopy100MB(benchmark::State& state) {
  const auto& src = big_file();
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(src.begin(), src.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(src.size()));
}
BENCHMARK(BM_PlainCopy100MB)->Unit(benchmark::kMillisecond);

std::string_view view(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void BM_FileCopy100MB(benchmark::State& state) {
  const std::filesystem::path from = folium_testing::temp_file("src.pdf", view(big_file()));
  const std::filesystem::path to = from.parent_path() / "dst.pdf";
  for (auto _ : state) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::remove_all(from.parent_path());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(big_file().size()));
}
BENCHMARK(BM_FileCopy100MB)->Unit(benchmark::kMillisecond);

const std::vector<std::uint8_t>& items_file() {
  static const std::vector<std::uint8_t> bytes = make_file(100000, [](std::uint32_t i) {
    return "<< /Type /FLItem /I " + std::to_string(i) + " /Name (item " + std::to_string(i) +
           ") >>";
  });
  return bytes;
}

double peak_megabytes(const rusage& usage) { return static_cast<double>(usage.ru_maxrss) / 1024.0; }

void BM_FullRewrite100kObjects(benchmark::State& state) {
  const auto& bytes = items_file();
  Document doc = open_bytes(bytes);
  folium_cos::writer::WriteOptions opts;
  for (auto _ : state) {
    auto out = folium_cos::writer::write_full(doc, opts);
    benchmark::DoNotOptimize(out->data());
  }
  state.counters["objects"] = 100002;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The whole benchmark process's peak, the 100 MB file of the incremental update included
  // when that ran first: run this benchmark alone for the rewrite's own figure.
  state.counters["process_peak_MB"] = peak_megabytes(usage);
}
BENCHMARK(BM_FullRewrite100kObjects)->Unit(benchmark::kMillisecond);

// qpdf on the same file, as a process: wall time and its peak memory. GNU time reports the
// peak: a child started by this process would carry this process's own peak over to its own.
void BM_QpdfObjectStreams100kObjects(benchmark::State& state) {
  const std::filesystem::path in = folium_testing::temp_file("items.pdf", view(items_file()));
  const std::filesystem::path out = in.parent_path() / "items-qpdf.pdf";
  const std::string command = "/usr/bin/time -f '%M' qpdf --object-streams=generate " +
                              in.string() + " " + out.string() + " 2>&1";
  double peak = 0;
  for (auto _ : state) {
    const auto said = folium_testing::run_command(command);
    if (!said) {
      state.SkipWithError("qpdf failed");
      break;
    }
    peak = std::strtod(said->out.c_str(), nullptr) / 1024.0;
  }
  state.counters["peak_MB"] = peak;
  std::filesystem::remove_all(in.parent_path());
}
BENCHMARK(BM_QpdfObjectStreams100kObjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
