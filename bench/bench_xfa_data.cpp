// Setting 1,000 values in a datasets packet of about 4 MB: the packet read and decoded, the
// values merged into its text by byte ranges, the result checked and stored back as a Flate
// stream. Target: under 200 ms a write.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/xfa/data.hpp"

namespace xfa_data_bench {

constexpr int kRecords = 32000;
constexpr int kWrites = 1000;

// Records of four values each, indented as designers' tools write them.
std::string datasets() {
  std::string t = "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\">\n"
                  "  <xfa:data>\n    <form1>\n";
  for (int i = 0; i < kRecords; ++i) {
    const std::string n = std::to_string(i);
    t += "      <row>\n        <name>Customer " + n + "</name>\n        <city>City " + n +
         "</city>\n        <amount>" + n + ".00</amount>\n      </row>\n";
  }
  t += "    </form1>\n  </xfa:data>\n</xfa:datasets>\n";
  return t;
}

void BM_SetThousandValues(benchmark::State& state) {
  using namespace folium_cos::object;
  folium_cos::document::Document store;
  const std::string text = datasets();
  Array xfa;
  xfa.push_back(Object(PdfString{"datasets", false}));
  xfa.push_back(Object(store.add(Object(Stream::flate(Dict{}, std::string_view(text))))));
  Dict acro;
  acro.set("XFA", Object(std::move(xfa)));
  const ObjRef form = store.add(Object(std::move(acro)));
  Dict catalog;
  catalog.set("AcroForm", Object(form));
  store.trailer.set("Root", Object(store.add(Object(std::move(catalog)))));

  std::optional<ObjRef> prev;
  int round = 0;
  for (auto _ : state) {
    std::vector<folium_xfa::data::DataOp> ops;
    for (int k = 0; k < kWrites; ++k) {
      const std::size_t row = static_cast<std::size_t>(k) * (kRecords / kWrites);
      ops.push_back(folium_xfa::data::Set{{{"form1", 0}, {"row", row}, {"city", 0}},
                                          "Town " + std::to_string(round) + "-" + std::to_string(k)});
    }
    auto written = folium_xfa::data::write_data_ops(store, ops, prev);
    if (!written || !written->changed) state.SkipWithError("the values were not written");
    if (written) prev = written->stored;
    ++round;
  }
  state.counters["packet_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SetThousandValues)->Unit(benchmark::kMillisecond);

}  // namespace xfa_data_bench

BENCHMARK_MAIN();
