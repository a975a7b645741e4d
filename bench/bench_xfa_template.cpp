// Reading an XFA template of 20,000 fields (about 8 MB of XML) into the model, and the
// nesting pre-scan every reader runs first. Targets: the template under 150 ms; the
// pre-scan at 300 MB/s or more (its "bytes_per_second" counter).

#include <benchmark/benchmark.h>

#include <string>

#include "folium/xfa/packets.hpp"
#include "folium/xfa/parse.hpp"

namespace xfa_template_bench {

constexpr int kFields = 20000;

// Fields as a designer writes them (geometry, a widget margin, a font, a caption, a border
// and a value) with a script on every tenth, in subforms of 20 under one page set.
const std::string& form() {
  static const std::string text = [] {
    std::string t =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xdp:xdp "
        "xmlns:xdp=\"http://ns.adobe.com/xdp/\">\n"
        "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">\n"
        "<subform name=\"form1\" layout=\"tb\" locale=\"en_US\">\n"
        "<pageSet><pageArea name=\"Page1\" id=\"Page1\"><contentArea x=\"0.25in\" y=\"0.25in\" "
        "w=\"8in\" h=\"10.5in\"/><medium stock=\"letter\" short=\"8.5in\" long=\"11in\"/>"
        "</pageArea></pageSet>\n";
    for (int i = 0; i < kFields; ++i) {
      if (i % 20 == 0)
        t += "<subform name=\"Section" + std::to_string(i / 20) + "\" layout=\"tb\" w=\"8in\">\n";
      const std::string n = std::to_string(i);
      t += "  <field name=\"Field" + n + "\" x=\"0.5in\" y=\"" + std::to_string(i % 20 * 18) +
           "pt\" w=\"3in\" h=\"9mm\">\n"
           "    <ui><textEdit><margin topInset=\"1mm\"/></textEdit></ui>\n"
           "    <font typeface=\"Myriad Pro\" size=\"10pt\"/><para vAlign=\"middle\"/>\n"
           "    <caption reserve=\"25mm\"><value><text>Label " +
           n +
           "</text></value></caption>\n"
           "    <border><edge thickness=\"0.5pt\"><color value=\"0,0,128\"/></edge></border>\n"
           "    <value><text maxChars=\"40\">Value " +
           n + "</text></value>\n";
      if (i % 10 == 0)
        t += "    <event activity=\"exit\"><script contentType=\"application/x-javascript\">"
             "if (this.rawValue == null) { xfa.host.messageBox(\"empty\"); }</script></event>\n";
      t += "  </field>\n";
      if (i % 20 == 19) t += "</subform>\n";
    }
    t += "</subform>\n</template>\n</xdp:xdp>\n";
    return t;
  }();
  return text;
}

void BM_ReadTemplate(benchmark::State& state) {
  const std::string& text = form();
  for (auto _ : state) {
    auto read = folium_xfa::parse::parse(text);
    if (!read) state.SkipWithError("the template was refused");
    benchmark::DoNotOptimize(read);
  }
  state.counters["xml_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadTemplate)->Unit(benchmark::kMillisecond);

void BM_NestingPrescan(benchmark::State& state) {
  const std::string& text = form();
  for (auto _ : state) benchmark::DoNotOptimize(folium_xfa::xml_nesting_depth(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NestingPrescan)->Unit(benchmark::kMillisecond);

}  // namespace xfa_template_bench

BENCHMARK_MAIN();
