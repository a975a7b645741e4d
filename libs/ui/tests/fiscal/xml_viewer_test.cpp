// The fiscal XML viewer screen without a window: what its toolbar, tabs and views offer
// for each kind of file, read from the widget registry and pressed through it.

#include <gtest/gtest.h>

#include <imgui.h>

#include "../../../fiscal/tests/fixtures.hpp"
#include "folium/ui/fiscal/xml_viewer.hpp"
#include "ui_harness.hpp"
#include "screen_names.hpp"

namespace {

namespace xv = folium_ui::xml_viewer;
using namespace screen_test_names;

struct Viewer : ::testing::Test {
  Harness h{{1000, 760}};
  xv::XmlViewerState state;
  xv::TreeCache tree;
  std::vector<std::string> copied;
  std::uint8_t action = 0;
  double now = 1;

  void draw() {
    folium_ui::testing::frame(h, now += 0.05, [&](loom_ui::gui::Ui&) {
      ImGui::SetNextWindowPos({10, 10});
      ImGui::SetNextWindowSize({900, 650});
      ImGui::Begin("Visualizador de XML — Quire");
      action = xv::show_xml_viewer(state, h.ctx(),
                                   {&tree, [&](const std::string& s) { copied.push_back(s); }});
      ImGui::End();
    });
  }
  void settle() {
    draw();
    draw();
  }
  std::optional<loom_ui::gui::WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  // Presses a recorded widget as a control client would; the next frame acts on it.
  void press(Role role, std::string_view label) {
    folium_ui::testing::click_widget(h, role, label, [&] { draw(); });
  }
};

TEST_F(Viewer, NothingLoadedShowsTheEmptyStateOnly) {
  settle();
  EXPECT_TRUE(find(Role::Window, xv::kWindowTitle));
  EXPECT_TRUE(find(Role::Button, xv::kOpenAnotherLabel));
  EXPECT_TRUE(find(Role::Button, xv::kOpenFileLabel));
  for (auto label : {xv::kPrintLayoutLabel, xv::kCopyContentLabel})
    EXPECT_FALSE(find(Role::Button, label)) << label;
  for (auto label : {xv::kSummaryTab, xv::kTreeTab, xv::kCodeTab})
    EXPECT_FALSE(find(Role::Tab, label)) << label;
  EXPECT_FALSE(find(Role::Label, xv::kBadge));
  press(Role::Button, xv::kOpenFileLabel);
  EXPECT_EQ(action, xv::kOpenAnother);
  press(Role::Button, xv::kOpenAnotherLabel);
  EXPECT_EQ(action, xv::kOpenAnother);
  // An empty file: its name, but still the empty state and no parse error shown.
  state.load("vazio.xml", "");
  settle();
  EXPECT_TRUE(find(Role::Button, xv::kOpenFileLabel));
  EXPECT_FALSE(find(Role::Tab, xv::kTreeTab));
}

TEST_F(Viewer, AFiscalFileHasTheBadgeThreeTabsAndTheSummary) {
  state.load("nota.xml", fiscal_fixtures::nfe_xml(3));
  settle();
  EXPECT_TRUE(find(Role::Label, xv::kBadge));
  const auto summary = find(Role::Tab, xv::kSummaryTab);
  ASSERT_TRUE(summary);
  EXPECT_TRUE(summary->flags.selected);
  EXPECT_TRUE(find(Role::Tab, xv::kTreeTab));
  EXPECT_TRUE(find(Role::Tab, xv::kCodeTab));
  EXPECT_TRUE(find(Role::Button, xv::kCopyKeyLabel));

  press(Role::Button, xv::kCopyKeyLabel);
  press(Role::Button, xv::kCopyContentLabel);
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0], fiscal_fixtures::kKey44);
  EXPECT_EQ(copied[1], state.content);

  press(Role::Tab, xv::kCodeTab);
  EXPECT_EQ(state.view, 2u);
  draw();
  EXPECT_TRUE(find(Role::Tab, xv::kCodeTab)->flags.selected);
  EXPECT_FALSE(find(Role::Button, xv::kCopyKeyLabel));

  press(Role::Button, xv::kPrintLayoutLabel);
  EXPECT_EQ(action, xv::kShowPrintLayout);
  draw();
  EXPECT_EQ(action, xv::kNoAction);
}

// The summary writes the emission date and the parties' CNPJ and CPF as the DANFE does.
TEST_F(Viewer, TheSummaryWritesDatesAndTaxIdsAsTheDanfeDoes) {
  state.load("nota.xml", fiscal_fixtures::nfe_xml(1));
  settle();
  const std::pair<const char*, const char*> lines[] = {
      {"Emissão", "15/01/2024 10:30:00"},
      {"EMITENTE CNPJ/CPF", "12.345.678/0001-90"},
      {"DESTINATÁRIO CNPJ/CPF", "123.456.789-09"},
  };
  for (const auto& [name, shown] : lines) {
    const auto line = find(Role::Label, name);
    ASSERT_TRUE(line) << name;
    EXPECT_EQ(line->value, shown) << name;
  }
}

TEST_F(Viewer, AmountsInReaisAndTheCodeIndented) {
  state.load("nota.xml", fiscal_fixtures::nfe_xml(1));
  settle();
  const struct {
    const char* label;
    const char* shown;
  } totals[] = {{"Valor Total da Nota", "R$ 1234,56"}, {"Valor dos Produtos", "R$ 1234,56"},
                {"Base de Cálculo ICMS", "R$ 100,00"}, {"Frete", "R$ 10,5"},
                {"IPI", "R$ 0,00"}};
  for (const auto& t : totals) {
    const auto metric = find(Role::Label, t.label);
    ASSERT_TRUE(metric) << t.label;
    EXPECT_EQ(metric->value, t.shown) << t.label;
  }
  press(Role::Tab, xv::kCodeTab);
  draw();
  const auto code = find(Role::Group, xv::kCodeText);
  ASSERT_TRUE(code);
  EXPECT_TRUE(code->value.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc "))
      << code->value.substr(0, 200);
  EXPECT_NE(code->value.find("\n  <NFe>\n    <infNFe "), std::string::npos);
  EXPECT_NE(code->value.find("\n        <natOp>Venda de mercadoria</natOp>\n"), std::string::npos);
  // Copying still gives the file as it was loaded.
  press(Role::Button, xv::kCopyContentLabel);
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0], state.content);
  // Text that does not parse is shown as loaded.
  state.load("ruim.xml", "<a>\n<b></a>");
  settle();
  ASSERT_TRUE(find(Role::Group, xv::kCodeText));
  EXPECT_EQ(find(Role::Group, xv::kCodeText)->value, "<a>\n<b></a>");
}

TEST_F(Viewer, OtherXmlOffersTheTreeAndTheCode) {
  state.load("dados.xml", "<dados><a x=\"1\"><b>texto</b></a></dados>");
  settle();
  EXPECT_FALSE(find(Role::Label, xv::kBadge));
  EXPECT_FALSE(find(Role::Tab, xv::kSummaryTab));
  ASSERT_TRUE(find(Role::Tab, xv::kTreeTab));
  EXPECT_TRUE(find(Role::Tab, xv::kTreeTab)->flags.selected);
  EXPECT_TRUE(find(Role::Tab, xv::kCodeTab));
  // Drawn from the kept tree: the same tree object every frame until the next load.
  const auto* first = tree.get(state).value().get();
  draw();
  EXPECT_EQ(tree.get(state).value().get(), first);

  state.load("ruim.xml", "<a><b></a>");
  settle();
  EXPECT_EQ(state.view, 2u);
  EXPECT_TRUE(find(Role::Tab, xv::kCodeTab)->flags.selected);
  press(Role::Tab, xv::kTreeTab);
  EXPECT_EQ(state.view, 1u);
  draw();
  EXPECT_FALSE(tree.get(state));
}

TEST_F(Viewer, TheSummaryToleratesAnEmptyRecordAndAMissingOne) {
  state.load("nota.xml", "<NFe><infNFe/></NFe>");
  settle();
  press(Role::Button, xv::kCopyKeyLabel);
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0], "");
  // The summary asked for without a record.
  state.load("dados.xml", "<a/>");
  state.view = 0;
  settle();
  EXPECT_FALSE(find(Role::Button, xv::kCopyKeyLabel));
}

}  // namespace
