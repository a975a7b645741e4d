// Font metrics: building from a font with a large ToUnicode map, and decoding and
// encoding long shown strings through it.

#include <benchmark/benchmark.h>

#include <string>

#include "folium/cos/object.hpp"
#include "folium/fonts/metrics.hpp"

namespace {

using namespace folium_cos::object;
using folium_fonts::pdf::Metrics;

// Four upper-case hex digits, highest first: 0x4E41 gives "4E41". Bits above the low sixteen are
// dropped.
std::string hex4(unsigned v) {
  static const char* d = "0123456789ABCDEF";
  return {d[(v >> 12) & 15], d[(v >> 8) & 15], d[(v >> 4) & 15], d[v & 15]};
}

// A Type0 font whose ToUnicode map gives each of the 65,536 two-byte codes its own text
// through bfchar entries, in blocks of 100 as producers write them.
Dict big_font() {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
  // 65,536 is not a multiple of 100: 655 full blocks are followed by one of 36, which the min
  // below cuts short. The number before beginbfchar comes from the same bounds, so it matches the
  // entries written.
  for (unsigned code = 0; code < 65536; code += 100) {
    const unsigned end = std::min(code + 100, 65536u);
    cmap += std::to_string(end - code) + " beginbfchar\n";
    for (unsigned c = code; c < end; ++c) {
      // The text is the code shifted by 0x4E00, wrapping at sixteen bits: 0x0010 maps to 0x4E10
      // and 0xB200 to 0x0000. A shift keeps all the texts distinct.
      cmap.append("<")
          .append(hex4(c))
          .append("> <")
          .append(hex4((c + 0x4E00) & 0xFFFF))
          .append(">\n");
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  Dict descendant;
  descendant.set("Subtype", Object::name("CIDFontType2"));
  descendant.set("DW", 1000);
  Dict font;
  font.set("Type", Object::name("Font"));
  font.set("Subtype", Object::name("Type0"));
  font.set("BaseFont", Object::name("ABCDEF+Bench"));
  font.set("Encoding", Object::name("Identity-H"));
  font.set("DescendantFonts", folium_cos::object::Array{Object(descendant)});
  font.set("ToUnicode", Object(Stream::flate(Dict{}, cmap)));
  return font;
}

void BM_MetricsFromLargeToUnicode(benchmark::State& state) {
  const Dict font = big_font();
  // The descendant font and the map sit directly in the dictionary, with no references to follow,
  // so a resolver without a document is enough.
  const folium_fonts::pdf::detail::DirectResolver doc;
  for (auto _ : state) {
    Metrics m = Metrics::from_dict(doc, font);
    benchmark::DoNotOptimize(m.encode_map.size());
  }
}
BENCHMARK(BM_MetricsFromLargeToUnicode)->Unit(benchmark::kMillisecond);

void BM_DecodeLongString(benchmark::State& state) {
  const folium_fonts::pdf::detail::DirectResolver doc;
  const Metrics m = Metrics::from_dict(doc, big_font());
  std::string shown;
  for (unsigned i = 0; i < 32768; ++i) {
    // The multiplier is odd, so modulo 65,536 the 32,768 codes are all different, and they jump
    // about the map instead of running in order: 0, 0x79B1, 0xF362.
    const unsigned code = (i * 2654435761u) & 0xFFFF;
    // High byte first, as the two-byte codes of Identity-H are read.
    shown.push_back(static_cast<char>(code >> 8));
    shown.push_back(static_cast<char>(code & 0xFF));
  }
  for (auto _ : state) {
    std::string text = m.decode(shown);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shown.size()));
}
BENCHMARK(BM_DecodeLongString);

void BM_EncodeLongText(benchmark::State& state) {
  const folium_fonts::pdf::detail::DirectResolver doc;
  const Metrics m = Metrics::from_dict(doc, big_font());
  // The length is given because the first byte is zero; without it the string would end there and
  // be empty. The codes are 0x0010, 0x0020, 0x0130 and 0x0240.
  const std::string text = m.decode(std::string("\x00\x10\x00\x20\x01\x30\x02\x40", 8));
  // Filled with whole copies, so no character is cut and the length may pass 65,536 a little. The
  // text must not be empty, or the loop would never end.
  std::string long_text;
  while (long_text.size() < 65536) long_text += text;
  for (auto _ : state) {
    auto bytes = m.encode(long_text);
    benchmark::DoNotOptimize(bytes);
  }
  // Throughput counts the bytes of text given to encode, not those it returns.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * long_text.size()));
}
BENCHMARK(BM_EncodeLongText);

}  // namespace

BENCHMARK_MAIN();
