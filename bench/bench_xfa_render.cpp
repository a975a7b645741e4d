// Laying a dynamic XFA form out into its document: a form of about 20 pages (604 fields: a
// heading, four fields and twelve repeating rows of 50 data rows each, one field a row, and
// 20 pictures) opened from
// bytes, then `render_into` timed in the process (target under 120 ms); and the whole process
// `quire_xfa_probe render` on it against `qpdf --check` of its output, the counter giving the
// median of the paired wall-time ratios (target at most 3).

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/testing/bench_tools.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/xfa/xfa.hpp"

namespace {

// Everything here is measured on one PDF built in memory: a PNG is assembled chunk by chunk,
// turned into base64 text and handed to the form builder among its options. That PDF is built once
// per process and shared by both benchmarks. The in-process one opens it once and renders a fresh
// clone in each iteration. The other writes it to a temporary file, has the probe render that file
// and then has qpdf check the probe's output, so its two commands must run in that order.
std::string base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes past the end count as zero and their digits become '='. A lone last byte 0x4D gives n
    // = 0x4D0000, whose first two digits are 19 and 16, so the text is "TQ==".
    const std::uint32_t n = (bytes[i] << 16) | ((i + 1 < bytes.size() ? bytes[i + 1] : 0) << 8) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// Appends the most significant byte first, as PNG stores its integers: 96 becomes 00 00 00 60.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length written in front counts the data alone, while the CRC covers the four type letters
// and the data, hence the joined body. With no data, as for IEND, the length is 0 and the CRC is
// that of the type.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A 96 × 96 RGB PNG with a gradient.
std::vector<std::uint8_t> picture() {
  constexpr std::uint32_t kSide = 96;
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, kSide);
  put32(ihdr, kSide);
  // Eight bits a sample, colour type 2 (RGB), then the standard compression and filter methods and
  // no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  std::vector<std::uint8_t> raw;
  for (std::uint32_t y = 0; y < kSide; ++y) {
    // Each PNG row starts with its filter type, 0 for unfiltered, so a row takes 1 + 96 * 3 = 289
    // bytes.
    raw.push_back(0);
    for (std::uint32_t x = 0; x < kSide; ++x)
      raw.insert(raw.end(), {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 128});
  }
  // The buffer starts at zlib's worst-case size; compress puts the real length into size, and the
  // resize drops the unused tail.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> z(size);
  compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  z.resize(size);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

const std::string& form_pdf() {
  static const std::string pdf = [] {
    folium_testing::XfaFormOptions o;
    o.rows = 50;
    o.row_groups = 12;
    o.pictures = 20;
    o.picture_base64 = base64(picture());
    return folium_testing::dynamic_xfa_pdf(o);
  }();
  return pdf;
}

folium_cos::document::Document opened() {
  const std::string& pdf = form_pdf();
  auto doc = folium_cos::document::Document::open(folium_testing::buffer_of(pdf));
  return doc ? std::move(*doc) : folium_cos::document::Document{};
}

void BM_RenderInto(benchmark::State& state) {
  const folium_cos::document::Document base = opened();
  std::size_t pages = 0, fields = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Rendering changes the document it is given, so each iteration needs its own clone, made
    // while the clock is stopped.
    folium_cos::document::Document doc = base.clone();
    state.ResumeTiming();
    auto report = folium_xfa::render_into(doc);
    if (!report) {
      state.SkipWithError(report.error().message().c_str());
      return;
    }
    pages = report->pages;
    fields = report->fields;
    benchmark::DoNotOptimize(doc.next_number);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["fields"] = static_cast<double>(fields);
}
BENCHMARK(BM_RenderInto)->Unit(benchmark::kMillisecond);

void BM_ProbeRenderAgainstQpdfCheck(benchmark::State& state) {
  const std::string in = folium_testing::temp_file("form.pdf", form_pdf());
  if (in.empty()) {
    state.SkipWithError("the form could not be written");
    return;
  }
  const std::string out = in + ".out.pdf";
  std::vector<double> ratios;
  for (auto _ : state) {
    const auto ours = folium_testing::run_command(std::string(XFA_PROBE_EXE) + " render '" + in +
                                                  "' '" + out + "' > /dev/null");
    const auto judge = folium_testing::run_command("qpdf --check '" + out + "' > /dev/null");
    if (!ours || !judge) {
      state.SkipWithError("quire_xfa_probe render or qpdf --check failed");
      return;
    }
    ratios.push_back(ours->seconds / judge->seconds);
  }
  // With five iterations the middle ratio is at index 2; pairing each render with the check of its
  // own output keeps a slow moment of the machine from weighing on one side only.
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_to_qpdf_check"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}
BENCHMARK(BM_ProbeRenderAgainstQpdfCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
