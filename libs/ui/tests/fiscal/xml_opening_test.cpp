// Opening fiscal XML files in the application: PDF data under an .xml name, the text's
// decoding, the names of the generated tabs, the viewer's state and its file chooser.

#include <gtest/gtest.h>

#include "../i18n_test_support.hpp"
#include "../documents/scripted_pickers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/fiscal/viewer.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "loom/ui/gui/harness.hpp"
#include "ui_harness.hpp"
#include "../../../fiscal/tests/fixtures.hpp"
#include "folium/ui/home/family.hpp"

namespace {

using folium_ui::FileDialogRequest;
using folium_ui::FoliumApp;
namespace pk = folium_ui::pickers;

// GoogleTest builds a new fixture for each test, so the folder and the app are not shared. Members
// are destroyed in reverse order: the app goes first, while its files still exist.
struct XmlOpening : ::testing::Test {
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  // Writes the bytes as given and returns the full path, ready for open_path.
  std::string write(const std::string& name, std::string_view body) {
    folium_testing::write_file(dir / name, body);
    return (dir / name).string();
  }
  // Gives null when there are no tabs, so the tests assert on the result before reading the
  // document.
  const folium_engine::Document* last_tab() const {
    return app->tabs.empty() ? nullptr : app->session.get(app->tabs.back()->view.doc);
  }
};

TEST_F(XmlOpening, PdfDataUnderAnXmlNameOpensAsAPdf) {
  const std::string pdf = folium_testing::blank_pdf();
  ASSERT_TRUE(pdf.starts_with("%PDF-1."));
  // A suffix written wholly in capitals or wholly in small letters is replaced by .pdf. The
  // mixed-case .Xml is kept and .pdf is added after it, giving "nota.Xml.pdf".
  const struct {
    const char* file;
    const char* tab;
  } cases[] = {{"nota.XML", "nota.pdf"}, {"nota.xml", "nota.pdf"}, {"nota.Xml", "nota.Xml.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The notice is cleared for each case; otherwise the text left by the previous one would
    // satisfy the check.
    app->notice.text.reset();
    opener_of(*app).open_path(write(c.file, pdf));
    const auto* doc = last_tab();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->name, c.tab);
    // The tab has no path, so it is not tied to the .xml file it was read from.
    EXPECT_FALSE(doc->path);
    EXPECT_EQ(app->notice.text,
              folium_ui::i18n::t("O arquivo possui extensão .xml mas contém dados em formato "
                                 "PDF. Ele foi aberto no visualizador."));
  }
  // Opening PDF data this way adds no recent file and leaves the fiscal viewer's state untouched
  // and closed.
  EXPECT_TRUE(home_of(*app).recent().empty());
  EXPECT_FALSE(fiscal_of(*app).state.is_fiscal);
  EXPECT_TRUE(fiscal_of(*app).state.content.empty());
  EXPECT_FALSE(fiscal_of(*app).viewer_open);
  // A byte-order mark first: XML (here not well-formed), so the report.
  opener_of(*app).open_path(write("bom.xml", "\xef\xbb\xbf" + pdf));
  ASSERT_NE(last_tab(), nullptr);
  EXPECT_EQ(last_tab()->name, "bom — Relatório.pdf");
  // A parse error does not stop the report: the tab is made and the error is kept in the viewer's
  // state.
  EXPECT_TRUE(fiscal_of(*app).state.error);
}

TEST_F(XmlOpening, FiscalFilesGiveTheDanfeOthersTheReport) {
  opener_of(*app).open_path(write("nota-1.xml", fiscal_fixtures::nfe_xml(3)));
  const auto* danfe = last_tab();
  ASSERT_NE(danfe, nullptr);
  EXPECT_EQ(danfe->name, "nota-1 — DANFE.pdf");
  EXPECT_FALSE(danfe->path);
  EXPECT_EQ(danfe->info.pages.size(), 1u);
  EXPECT_TRUE(fiscal_of(*app).state.is_fiscal);
  EXPECT_EQ(fiscal_of(*app).state.file_name, "nota-1.xml");
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(0));
  EXPECT_TRUE(fiscal_of(*app).viewer_open);

  opener_of(*app).open_path(write("dados.xml", "<dados><a x=\"1\"/></dados>"));
  ASSERT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(last_tab()->name, "dados — Relatório.pdf");
  EXPECT_FALSE(fiscal_of(*app).state.is_fiscal);
  // Loading the second file replaces the whole result of the first, so no record of the earlier
  // invoice remains.
  EXPECT_FALSE(fiscal_of(*app).state.nfe);
  EXPECT_TRUE(home_of(*app).recent().empty());
  // With no notice up to here, the one checked next must come from the missing file.
  EXPECT_FALSE(app->notice.text);

  opener_of(*app).open_path((dir / "missing.xml").string());
  ASSERT_TRUE(app->notice.text);
  EXPECT_TRUE(app->notice.text->find("missing.xml") != std::string::npos) << *app->notice.text;
  EXPECT_EQ(app->tabs.size(), 2u);
}

TEST_F(XmlOpening, LatinOneTextIsDecodedByteForByte) {
  // "Comércio" and "São" in ISO-8859-1: not UTF-8, so every byte is its own character.
  std::string xml = fiscal_fixtures::nfe_xml(1);
  // The search resumes after the inserted text, so a replacement is not scanned again and the loop
  // ends even if the new text contained the old.
  const auto replace = [&](std::string_view from, std::string_view to) {
    for (auto at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size()))
      xml.replace(at, from.size(), to);
  };
  // A hex escape takes as many hex digits as follow it. It ends correctly here because 'r', and
  // 'o' in the next call, are not hex digits.
  replace("Comércio", "Com\xe9rcio");
  replace("São", "S\xe3o");
  opener_of(*app).open_path(write("latin.xml", xml));
  ASSERT_TRUE(fiscal_of(*app).state.nfe);
  // The expected names are UTF-8 literals, so the single bytes E9 and E3 must have become "é" and
  // "ã" in the parsed record.
  EXPECT_EQ(fiscal_of(*app).state.nfe->issuer_name, "Comércio Exemplo Ltda");
  EXPECT_EQ(fiscal_of(*app).state.nfe->issuer_city, "São Paulo");
  const auto* doc = last_tab();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->name, "latin — DANFE.pdf");
  // The checks above need no outside program, so they come first; from here on the text is read
  // back out of the generated PDF.
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const auto file = dir / "out.pdf";
  const auto& bytes = *doc->bytes;
  folium_testing::write_file(file, std::string(bytes.begin(), bytes.end()));
  // The final "-" makes pdftotext write to standard output, where the test can read it.
  const auto text = folium_testing::run_tool({"pdftotext", "-layout", file.string(), "-"});
  EXPECT_NE(text.out.find("Comércio Exemplo Ltda"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("São Paulo - SP"), std::string::npos);
}

TEST_F(XmlOpening, TheViewersChooserGoesThroughTheBroker) {
  std::vector<FileDialogRequest> asked;
  std::vector<std::string> answer = {write("nota.xml", fiscal_fixtures::nfe_xml(1))};
  // Stands in for the system dialog: it records the request and answers with the prepared path.
  file_dialogs_of(*app).pickers.show = [&](pk::AskKind, const FileDialogRequest& request) {
    asked.push_back(request);
    return pk::DialogAnswer{pk::DialogAnswer::State::Paths, answer};
  };
  // The picker runs in place, so the request is already recorded when open_dialog returns.
  file_dialogs_of(*app).pickers.start = scripted_pickers::in_place();
  fiscal_of(*app).open_dialog();
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_EQ(asked[0].filters.size(), 2u);
  EXPECT_EQ(asked[0].filters[0].first, folium_ui::i18n::t("Documento XML (*.xml)"));
  EXPECT_EQ(asked[0].filters[0].second, std::vector<std::string>{"xml"});
  EXPECT_EQ(asked[0].filters[1].first, folium_ui::i18n::t("Todos os arquivos (*.*)"));
  EXPECT_EQ(asked[0].filters[1].second, std::vector<std::string>{"*"});
  // One dialog at a time: the answer is still waiting for the frame.
  fiscal_of(*app).open_dialog();
  // The second call shows no dialog and leaves a notice, because the first answer has not been
  // taken yet.
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(app->notice.text,
            folium_ui::i18n::t("Another file dialog is still open. Finish with it first."));
  EXPECT_TRUE(app->tabs.empty());
  // Taking the results is what opens the file; until then the chosen path waits and there is no
  // tab.
  file_dialogs_of(*app).take_file_dialog_results();
  ASSERT_EQ(app->tabs.size(), 1u);
  EXPECT_TRUE(fiscal_of(*app).state.is_fiscal);
}

TEST_F(XmlOpening, TheWindowShowsTheViewerUntilThePrintLayoutIsAskedFor) {
  loom_ui::gui::Harness h{{1280, 800}};
  double now = 1;
  // The frame sets the interface language: English again for the tests after.
  app->prefs.language = "en";
  i18n_test::EnglishAfter english;
  // Each call moves the clock on by 0.05 and runs the logic before the drawing, so the screen
  // shows the state that logic left.
  const auto frame = [&] {
    folium_ui::testing::frame(h, now += 0.05, [&](loom_ui::gui::Ui&) {
      app->logic(h.ctx());
      app->ui(h.ctx());
    });
  };
  opener_of(*app).open_path(write("nota.xml", fiscal_fixtures::nfe_xml(2)));
  ASSERT_TRUE(fiscal_of(*app).viewer_open);
  for (int i = 0; i < 3; ++i) frame();
  auto& registry = h.ctx().registry();
  ASSERT_TRUE(registry.find(loom_ui::gui::Role::Window, folium_ui::xml_viewer::kWindowTitle));
  ASSERT_TRUE(registry.find(loom_ui::gui::Role::Label, folium_ui::xml_viewer::kBadge));
  // The screens beneath the window take no click inside it.
  const auto window =
      registry.find(loom_ui::gui::Role::Window, folium_ui::xml_viewer::kWindowTitle);
  const auto button =
      registry.find(loom_ui::gui::Role::Button, folium_ui::xml_viewer::kPrintLayoutLabel);
  ASSERT_TRUE(button);
  // Tests a point two units inside the button's corner, so a button lying just on the window's
  // edge does not count as inside.
  EXPECT_TRUE(window->bounds.contains({button->bounds.x0 + 2, button->bounds.y0 + 2}));
  // The click waits in the registry until the next frame, which closes the viewer and keeps the
  // generated tab active.
  registry.queue({button->id, loom_ui::gui::ActionKind::Click, {}});
  frame();
  EXPECT_FALSE(fiscal_of(*app).viewer_open);
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(0));
  // The registry describes the last frame drawn, so one more frame is drawn after the closing one
  // before the window is expected to be gone from it.
  frame();
  EXPECT_FALSE(registry.find(loom_ui::gui::Role::Window, folium_ui::xml_viewer::kWindowTitle));
}

}  // namespace
