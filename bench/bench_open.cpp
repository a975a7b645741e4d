// Opening documents and counting their pages: a 5,000-page file and a 100,000-object
// file, each with a classic table and with a cross-reference stream and object streams.
// The 5,000-page cases print qpdf's time for the same work beside ours (qpdf_ms, and
// x_qpdf: ours over qpdf's; the target for the object-stream file is at most 0.8). Then
// every object of the 100,000-object files read once through a scan, and the first object
// added to a fresh opening of the 5,000-page file (which steps over every object once).

#include <benchmark/benchmark.h>

#include <folium/cos/document.hpp>
#include <folium/filters/filters.hpp>

#include "bench_peers.hpp"
#include "keep_memory.hpp"
#include "folium/testing/buffers.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using folium_cos::document::Document;
using folium_cos::object::Object;


struct Body {
  std::uint32_t num;
  std::string text;
};

// The objects of a document with `pages` pages (one content stream each) and `extra`
// small objects hanging off the catalog.
std::vector<Body> bodies(std::uint32_t pages, std::uint32_t extra) {
  std::vector<Body> out;
  std::string kids;
  std::uint32_t first_page = 3;
  for (std::uint32_t i = 0; i < pages; ++i) kids += std::to_string(first_page + 2 * i) + " 0 R ";
  std::uint32_t first_extra = first_page + 2 * pages;
  out.push_back(
      {1, "<< /Type /Catalog /Pages 2 0 R /FLExtra " + std::to_string(first_extra) + " 0 R >>"});
  out.push_back(
      {2, "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>"});
  for (std::uint32_t i = 0; i < pages; ++i) {
    std::uint32_t n = first_page + 2 * i;
    out.push_back({n, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(n + 1) + " 0 R >>"});
    std::string content = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(i + 1) + ") Tj ET";
    out.push_back({n + 1, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                              content + "\nendstream"});
  }
  for (std::uint32_t i = 0; i < extra; ++i)
    out.push_back({first_extra + i, "<< /Index " + std::to_string(i) + " /Name (object " +
                                        std::to_string(i) + ") >>"});
  return out;
}

std::string pad10(std::uint64_t v) {
  std::string s = std::to_string(v);
  return std::string(10 - s.size(), '0') + s;
}

std::string table_file(const std::vector<Body>& objs) {
  std::string out = "%PDF-1.7\n";
  std::vector<std::uint64_t> offsets(objs.size() + 1);
  for (const auto& o : objs) {
    offsets[o.num] = out.size();
    out += std::to_string(o.num) + " 0 obj\n" + o.text + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objs.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t n = 1; n <= objs.size(); ++n) out += pad10(offsets[n]) + " 00000 n \n";
  out += "trailer\n<< /Size " + std::to_string(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Objects that are not streams go into compressed object streams of 100 members.
std::string stream_file(const std::vector<Body>& objs) {
  std::string out = "%PDF-1.7\n";
  std::uint32_t next = static_cast<std::uint32_t>(objs.size()) + 1;
  struct Row {
    int type;
    std::uint64_t f2;
    std::uint32_t f3;
  };
  std::vector<Row> rows(objs.size() + 1, Row{0, 0, 0});
  std::vector<const Body*> pending;
  auto flush = [&] {
    if (pending.empty()) return;
    std::string header, data;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      header += std::to_string(pending[i]->num) + " " + std::to_string(data.size()) + " ";
      data += pending[i]->text + "\n";
      rows[pending[i]->num] = Row{2, next, static_cast<std::uint32_t>(i)};
    }
    std::string plain = header + data;
    auto z = folium_filters::encode_flate(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
    rows.push_back(Row{1, out.size(), 0});
    out += std::to_string(next) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(pending.size()) +
           " /First " + std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
           std::to_string(z.size()) + " >>\nstream\n" + std::string(z.begin(), z.end()) +
           "\nendstream\nendobj\n";
    ++next;
    pending.clear();
  };
  for (const auto& o : objs) {
    if (o.text.find("stream") != std::string::npos) {
      rows[o.num] = Row{1, out.size(), 0};
      out += std::to_string(o.num) + " 0 obj\n" + o.text + "\nendobj\n";
    } else {
      pending.push_back(&o);
      if (pending.size() == 100) flush();
    }
  }
  flush();
  std::uint32_t xref_num = next;
  rows.push_back(Row{1, out.size(), 0});
  std::string data;
  for (const auto& r : rows) {
    data.push_back(static_cast<char>(r.type));
    for (int s = 24; s >= 0; s -= 8) data.push_back(static_cast<char>((r.f2 >> s) & 255));
    data.push_back(static_cast<char>((r.f3 >> 8) & 255));
    data.push_back(static_cast<char>(r.f3 & 255));
  }
  auto z = folium_filters::encode_flate(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
  std::size_t at = out.size();
  out += std::to_string(xref_num) + " 0 obj\n<< /Type /XRef /W [1 4 2] /Size " +
         std::to_string(rows.size()) + " /Root 1 0 R /Filter /FlateDecode /Length " +
         std::to_string(z.size()) + " >>\nstream\n" + std::string(z.begin(), z.end()) +
         "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return out;
}

// Counts the leaves of the page tree, loading every node; the objects are read in place
// from the document's cache, as a page list would.
std::size_t count_pages(const Document& doc, const Object& node, std::vector<bool>& seen) {
  auto ref = node.as_ref();
  if (!ref) return 0;
  if (ref->num >= seen.size()) seen.resize(ref->num + 1);
  if (seen[ref->num]) return 0;
  seen[ref->num] = true;
  auto obj = doc.try_get(ref->num);
  if (!obj) return 0;
  const folium_cos::object::Dict* d = (*obj)->as_dict();
  if (!d) return 0;
  auto type = d->name("Type");
  if (type && *type == "Page") return 1;
  std::size_t n = 0;
  if (const Object* kids = d->get("Kids"); kids && kids->as_array())
    for (const auto& k : *kids->as_array()) n += count_pages(doc, k, seen);
  return n;
}

// The document `buf` opens as; nothing, with the benchmark skipped, when it does not open.
std::optional<Document> opened(benchmark::State& state, const folium_cos::bytes::Buffer& buf) {
  auto doc = Document::open(buf);
  if (!doc) {
    state.SkipWithError(doc.error().message().c_str());
    return std::nullopt;
  }
  return std::move(*doc);
}

void open_and_count(benchmark::State& state, const std::string& file, std::size_t pages,
                    const std::string& one_page = {}) {
  auto buf = folium_testing::buffer_of(file);
  const double start = folium_bench::thread_seconds();
  for (auto _ : state) {
    auto doc = opened(state, buf);
    if (!doc) return;
    std::vector<bool> seen;
    auto cat = doc->dict(Object(*doc->root()));
    std::size_t n = cat ? count_pages(*doc, *cat->get("Pages"), seen) : 0;
    if (n != pages) {
      state.SkipWithError("wrong page count");
      return;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  const double ours = folium_bench::seconds_per_iteration(state, start);
  if (!one_page.empty()) folium_bench::qpdf_pages_beside(state, file, one_page, ours);
}

void BM_Open5000PagesTable(benchmark::State& state) {
  static const std::string f = table_file(bodies(5000, 0));
  open_and_count(state, f, 5000, table_file(bodies(1, 0)));
}
void BM_Open5000PagesStreams(benchmark::State& state) {
  static const std::string f = stream_file(bodies(5000, 0));
  open_and_count(state, f, 5000, stream_file(bodies(1, 0)));
}
void BM_Open100000ObjectsTable(benchmark::State& state) {
  static const std::string f = table_file(bodies(100, 100000 - 202));
  open_and_count(state, f, 100);
}
void BM_Open100000ObjectsStreams(benchmark::State& state) {
  static const std::string f = stream_file(bodies(100, 100000 - 202));
  open_and_count(state, f, 100);
}

// Every object read once through a scan's private reader, as the first new object of an
// opening reads them for the numbers they refer to (and the signature scan, for its bytes):
// a reader that weighed its whole cache at each load spent most of this keeping budgets.
void scan_every_object(benchmark::State& state, const std::string& file) {
  auto doc = opened(state, folium_testing::buffer_of(file));
  if (!doc) return;
  std::size_t read = 0;
  for (auto _ : state) {
    read = 0;
    for (const auto& item : doc->scan_objects()) read += item.object ? 1 : 0;
    benchmark::DoNotOptimize(read);
  }
  state.counters["objects"] = static_cast<double>(read);
}
void BM_ScanEveryObject100000Table(benchmark::State& state) {
  static const std::string f = table_file(bodies(100, 100000 - 202));
  scan_every_object(state, f);
}
void BM_ScanEveryObject100000Streams(benchmark::State& state) {
  static const std::string f = stream_file(bodies(100, 100000 - 202));
  scan_every_object(state, f);
}

// The first object added to a fresh opening of the 5,000-page object-stream file: its number
// lies above every number the file refers to, which one pass over the file's objects finds.
void BM_FirstNewObject5000PagesStreams(benchmark::State& state) {
  static const std::string f = stream_file(bodies(5000, 0));
  auto buf = folium_testing::buffer_of(f);
  for (auto _ : state) {
    auto doc = opened(state, buf);
    if (!doc) return;
    benchmark::DoNotOptimize(doc->add(folium_cos::object::Dict{}));
  }
}

BENCHMARK(BM_Open5000PagesTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open5000PagesStreams)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open100000ObjectsTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open100000ObjectsStreams)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanEveryObject100000Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanEveryObject100000Streams)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstNewObject5000PagesStreams)->Unit(benchmark::kMillisecond);

// Every table offset is wrong: each object is found through the index of object
// headers, which is built once for the file however many objects miss.
void BM_Load20000ObjectsWithWrongOffsets(benchmark::State& state) {
  static const std::string f = [] {
    std::string file = table_file(bodies(100, 20000 - 202));
    std::size_t xref = file.rfind("xref\n0 ");
    std::size_t pos = file.find("00000 n \n", xref);
    while (pos != std::string::npos) {
      // The last digit of the offset, moved by 3 (modulo 10): an offset into the middle
      // of some object.
      char& last = file[pos - 2];
      last = static_cast<char>('0' + (last - '0' + 3) % 10);
      pos = file.find("00000 n \n", pos + 1);
    }
    return file;
  }();
  auto buf = folium_testing::buffer_of(f);
  for (auto _ : state) {
    auto doc = Document::open(buf);
    if (!doc) {
      state.SkipWithError(doc.error().message().c_str());
      return;
    }
    std::size_t loaded = 0;
    for (std::uint32_t n : doc->object_numbers()) loaded += doc->try_get(n).has_value();
    if (loaded != doc->object_numbers().size()) {
      state.SkipWithError("an object was not found");
      return;
    }
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_Load20000ObjectsWithWrongOffsets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
