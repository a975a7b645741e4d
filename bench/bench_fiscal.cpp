// The fiscal viewer: reading an NF-e of 500 items into the record, its DANFE, and one
// frame of the element tree of a 5 MB XML once the tree is kept (no parse per frame).
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <string>

#include "folium/fiscal/danfe_pdf.hpp"
#include "folium/fiscal/invoice.hpp"
#include "folium/ui/fiscal/xml_viewer.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

namespace xv = folium_fiscal::xml_viewer;

// Every item is alike but for its number, and its figures agree: 18 % of the 10.50 base is the
// 1.89 of tax. The totals are constant text that fits 500 items (500 × 10.50 = 5250.00) and stay
// the same for any other count.
std::string nfe_with(std::size_t items) {
  std::string det;
  for (std::size_t i = 1; i <= items; ++i) {
    const std::string n = std::to_string(i);
    det += "<det nItem=\"" + n + "\"><prod><cProd>P" + n + "</cProd><xProd>Produto de teste " + n +
           "</xProd><NCM>12345678</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom>"
           "<vUnCom>10.50</vUnCom><vProd>10.50</vProd></prod><imposto><ICMS><ICMS00><orig>0"
           "</orig><CST>00</CST><vBC>10.50</vBC><pICMS>18.00</pICMS><vICMS>1.89</vICMS></ICMS00>"
           "</ICMS></imposto></det>";
  }
  return "<nfeProc><NFe><infNFe Id=\"NFe35240112345678000190550010000012341000012345\"><ide>"
         "<nNF>1234</nNF><serie>1</serie><natOp>Venda</natOp></ide><emit><xNome>Comércio "
         "Exemplo</xNome><enderEmit><xLgr>Rua</xLgr><nro>1</nro><xBairro>Centro</xBairro>"
         "</enderEmit></emit><dest><xNome>Cliente</xNome></dest>" +
         det +
         "<total><ICMSTot><vProd>5250.00</vProd><vNF>5250.00</vNF></ICMSTot></total>"
         "</infNFe></NFe></nfeProc>";
}

// One viewer takes every load, so each pass after the first also replaces the record of the pass
// before.
void BM_LoadNfe500(benchmark::State& state) {
  const std::string xml = nfe_with(500);
  xv::XmlViewerState viewer;
  for (auto _ : state) {
    viewer.load("nota.xml", xml);
    benchmark::DoNotOptimize(viewer.nfe);
  }
  state.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_LoadNfe500)->Unit(benchmark::kMillisecond);

void BM_DanfeOf500Items(benchmark::State& state) {
  xv::XmlViewerState viewer;
  // Loading stays outside the timed loop, which then measures the PDF alone. The loop dereferences
  // viewer.nfe, so this load must have produced a record.
  viewer.load("nota.xml", nfe_with(500));
  for (auto _ : state) {
    auto pdf = folium_fiscal::danfe_pdf::generate_danfe_pdf(*viewer.nfe);
    benchmark::DoNotOptimize(pdf);
  }
}
BENCHMARK(BM_DanfeOf500Items)->Unit(benchmark::kMillisecond);

void BM_TreeFrameOf5MB(benchmark::State& state) {
  // About 5 MB: an invoice whose 16 000 items fill the file, as a large batch does.
  const std::string xml = nfe_with(16000);
  xv::XmlViewerState viewer;
  viewer.load("grande.xml", xml);
  // Set after load, so the tree is shown whatever view load leaves selected.
  viewer.view = xv::kTreeView;
  // The cache outlives the frames: hooks keeps its address, and the tree parsed in the first
  // frames serves the timed ones. Declared inside the frame lambda, it would start empty each
  // time.
  xv::TreeCache tree;
  loom_ui::gui::Harness h({1600, 1000});
  folium_ui::icons::install_decoder(h.ctx());
  const folium_ui::xml_viewer::ViewerHooks hooks{&tree, {}};
  double now = 0;
  auto frame = [&] {
    // The clock is simulated, 16 ms a frame, however long the frame really takes.
    now += 0.016;
    h.frame(now, [&](loom_ui::gui::Ui&) {
      // ImGui applies this size to the next Begin, so it has to come first.
      ImGui::SetNextWindowSize({900, 650});
      ImGui::Begin("Visualizador de XML — Quire");
      benchmark::DoNotOptimize(folium_ui::xml_viewer::show_xml_viewer(viewer, h.ctx(), hooks));
      ImGui::End();
    });
  };
  // The first frames build the fonts and parse the tree once.
  for (int i = 0; i < 3; ++i) {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    frame();
  }
  // By now the fonts and the tree are ready, so only drawing is timed.
  for (auto _ : state) frame();
  state.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_TreeFrameOf5MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
