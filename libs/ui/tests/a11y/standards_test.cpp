// The PDF/A dialog as the widget registry sees it: the hint on opening, the declared
// conformance and output intents, the level switch that drops a verification, the issues
// with their pages and clauses, Save as PDF/A's copy, its refusal and its question about a
// protected file, the warnings for a signed document and for one that can't be read, and
// what the declared standards cost per frame.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "../dialogs/dialog_screen.hpp"
#include "../documents/scripted_pickers.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/a11y/standards_ui.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/shared/dialog_registry.hpp"

namespace {

using folium_preflight::Level;
using loom_ui::gui::Role;
namespace pk = folium_ui::pickers;

constexpr std::string_view kHint = "Verify to see what the document needs.";

std::string stream(const std::string& dict, const std::string& data) {
  return folium_testing::stream_object(data, dict + " ");
}

// One page drawing `content`, with `objects` after it (from object 5) and `catalog` entries.
std::string page_pdf(const std::string& content, const std::vector<std::string>& objects = {},
                     const std::string& catalog = "", const std::string& page = "") {
  std::vector<std::string> all{"<< /Type /Catalog /Pages 2 0 R " + catalog + " >>",
                               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " +
                                   page + " >>",
                               stream("", content)};
  all.insert(all.end(), objects.begin(), objects.end());
  return folium_testing::write_pdf(all);
}

struct PdfaScreen : folium_ui::testing::DialogScreen {
  PdfaScreen() { app->prefs.language = "en"; }
  folium_ui::Standards& standards() { return folium_ui::standards_of(*app); }
  folium_ui::standards_ui::PdfaState& state() { return standards().state; }
  std::string notice() const { return app->notice.text.value_or(""); }
};

// The same with file dialogs that answer from a list.
struct PdfaRig : PdfaScreen {
  std::deque<pk::DialogAnswer> answers;
  std::vector<std::pair<pk::AskKind, folium_ui::FileDialogRequest>> asked;
  PdfaRig() { scripted_pickers::install(folium_ui::file_dialogs_of(*app).pickers, asked, answers); }
  void answer(std::string path) { answers.push_back({pk::DialogAnswer::State::Paths, {std::move(path)}}); }
  void take() {
    folium_ui::file_dialogs_of(*app).take_file_dialog_results();
    settle();
  }
};

TEST(PdfaDialog, OpensWithTheHintAndShowsWhatTheDocumentDeclares) {
  struct Case {
    std::string catalog;
    std::vector<std::string> objects;
    std::string declared;
    std::string intents;  // empty: no output-intent line
  };
  const std::string xmp3a = "<x><pdfaid:part>3</pdfaid:part><pdfaid:conformance>A</pdfaid:conformance></x>";
  const std::vector<Case> cases{
      {"", {}, "Declared conformance: none", ""},
      {"/Metadata 5 0 R", {stream("/Type /Metadata /Subtype /XML", xmp3a)},
       "Declared conformance: PDF/A-3a", ""},
      {"/OutputIntents [<< /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB) >> "
       "<< /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) >>]",
       {}, "Declared conformance: none", "Output intent: sRGB, FOGRA39"},
  };
  for (const Case& c : cases) {
    PdfaScreen s;
    s.open(page_pdf("", c.objects, c.catalog));
    s.state().issues = std::vector<folium_preflight::Issue>{};  // a verification of before
    s.command("standards.pdfa");
    EXPECT_TRUE(s.shows(kHint)) << c.declared;
    EXPECT_TRUE(s.shows(c.declared)) << c.declared;
    if (!c.intents.empty()) {
      EXPECT_TRUE(s.shows(c.intents)) << c.intents;
    }
    for (const auto& n : s.last())
      if (c.intents.empty()) {
        EXPECT_FALSE(n.label.starts_with("Output intent:")) << n.label;
      }
    EXPECT_TRUE(s.has(Role::Button, "Save as PDF/A"));
    EXPECT_TRUE(s.has(Role::Button, "Verify"));
  }
}

TEST(PdfaDialog, VerifyListsIssuesWithPagesAndClausesAndTheLevelSwitchDropsThem) {
  PdfaScreen s;
  s.open(page_pdf("1 0 0 rg", {"<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] /P 3 0 R >>",
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                  "", "/Annots [5 0 R] /Resources << /Font << /F1 6 0 R >> >>"));
  s.command("standards.pdfa");
  s.click(Role::Button, "Verify");
  ASSERT_TRUE(s.state().issues.has_value());
  EXPECT_FALSE(s.shows(kHint));
  EXPECT_TRUE(s.shows("The document has no XMP metadata"));
  EXPECT_TRUE(s.shows("ISO 19005 6.6.2.1"));
  EXPECT_TRUE(s.shows("A Square annotation isn't set to print, or is hidden (page 1)"));
  EXPECT_TRUE(s.shows("A Square annotation has no appearance stream (page 1)"));
  EXPECT_TRUE(s.shows("ISO 19005 6.3.3  · not fixable here"));
  EXPECT_TRUE(s.shows("The font Helvetica isn't embedded"));
  EXPECT_TRUE(s.shows("Device colour is used, but there is no PDF/A output intent"));
  EXPECT_EQ(s.state().level, Level::A2b);
  s.state().level = Level::A3b;  // as the combo box's list would set it, seen from the next frame
  s.click(Role::Button, "Verify");
  EXPECT_TRUE(s.state().issues.has_value());
  // Choosing the other level in the combo box throws the list away.
  s.click(Role::Button, "Conformance level:");
  s.click(Role::MenuItem, "PDF/A-2b");
  EXPECT_EQ(s.state().level, Level::A2b);
  EXPECT_FALSE(s.state().issues.has_value());
  EXPECT_TRUE(s.shows(kHint));
}

// Save as PDF/A asks for a new file and writes the converted copy there; the open document,
// its undo steps and its file stay as they were.
TEST(PdfaDialog, SaveAsPdfaWritesACopyAndLeavesTheDocumentAlone) {
  folium_testing::TempDir dir;
  PdfaRig s;
  s.open(page_pdf("1 0 0 rg"), "report.pdf");
  s.command("standards.pdfa");
  s.click(Role::Button, "Save as PDF/A");
  EXPECT_FALSE(s.app->dialog.has_value());  // closed for the file question
  ASSERT_EQ(s.asked.size(), 1u);
  EXPECT_EQ(s.asked[0].first, pk::AskKind::SaveFile);
  EXPECT_EQ(s.asked[0].second.file_name, "report-PDFA.pdf");
  s.take();  // cancelled: nothing is written
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  const auto target = dir / "report-PDFA.pdf";
  s.answer(target.string());
  s.command("standards.pdfa");
  s.click(Role::Button, "Save as PDF/A");
  s.take();
  EXPECT_EQ(s.notice(), "Saved the PDF/A-2b copy as " + target.string());
  const auto written = folium_testing::open_text(folium_testing::read_file(target));
  EXPECT_TRUE(folium_preflight::verify(written, Level::A2b).empty());
  EXPECT_EQ(s.doc().generation, 0u);
  EXPECT_FALSE(s.doc().modified);
  EXPECT_TRUE(s.doc().editor->undo.empty());
  EXPECT_EQ(folium_preflight::declared(s.doc().editor->store), folium_preflight::Declared{});
}

// A conversion that would leave problems is refused: nothing is asked or written, the
// document is unchanged, and the dialog lists what blocks it and what the user can do.
TEST(PdfaDialog, ARefusedConversionSaysWhyAndWhatToDo) {
  PdfaRig s;
  s.open(page_pdf("0 0 0 1 k BT /F1 9 Tf (x) Tj ET", {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                  "", "/Resources << /Font << /F1 5 0 R >> >>"));
  s.command("standards.pdfa");
  s.click(Role::Button, "Save as PDF/A");
  EXPECT_TRUE(s.asked.empty());
  EXPECT_EQ(s.notice(), "Not converted to PDF/A-2b: the file was left as it was");
  EXPECT_TRUE(s.state().refused);
  EXPECT_TRUE(s.shows("Not converted: the copy would still not conform to PDF/A-2b. The file was left as it was."));
  EXPECT_FALSE(s.shows("The file now declares PDF/A-2b, but the problems listed below remain."));
  EXPECT_TRUE(s.shows("The font Helvetica isn't embedded"));
  EXPECT_TRUE(s.shows("ISO 19005 6.2.11.4  · not fixable here"));
  EXPECT_TRUE(s.shows("What you can do:"));
  for (const std::string& remedy : folium_ui::standards_ui::remedies(*s.state().issues))
    EXPECT_TRUE(s.shows(remedy)) << remedy;
  EXPECT_EQ(folium_ui::standards_ui::remedies(*s.state().issues).size(), 2u);  // fonts, colour
  EXPECT_EQ(s.doc().generation, 0u);
  EXPECT_TRUE(s.shows("Declared conformance: none"));
  s.click(Role::Button, "Verify");  // a verification is no refusal
  EXPECT_FALSE(s.shows("What you can do:"));
}

// A protected file: removing the protection in the copy is asked before the copy is made,
// and the open document keeps it.
TEST(PdfaDialog, AProtectedFileIsAskedAboutItsProtectionFirst) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  folium_testing::TempDir dir;
  PdfaRig s;
  s.open(folium_testing::qpdf_encrypt(page_pdf("1 0 0 rg"), "", "owner"), "locked.pdf");
  s.command("standards.pdfa");
  const std::string question =
      "A PDF/A file can't be protected: the copy is written without this file's password and "
      "permissions. The open file keeps them. Save the copy without protection?";
  EXPECT_FALSE(s.shows(question));
  s.click(Role::Button, "Save as PDF/A");
  EXPECT_TRUE(s.shows(question));
  EXPECT_TRUE(s.asked.empty());
  s.click(Role::Button, "Cancel");
  EXPECT_FALSE(s.shows(question));
  EXPECT_TRUE(s.app->dialog.has_value());
  const auto target = dir / "locked-PDFA.pdf";
  s.answer(target.string());
  s.click(Role::Button, "Save as PDF/A");
  s.click(Role::Button, "Save without protection");
  s.take();
  ASSERT_EQ(s.asked.size(), 1u);
  const std::string copy = folium_testing::read_file(target);
  EXPECT_EQ(copy.find("/Encrypt"), std::string::npos);
  EXPECT_TRUE(folium_preflight::verify(folium_testing::open_text(copy), Level::A2b).empty());
  EXPECT_TRUE(s.doc().editor->store.trailer.contains("Encrypt"));
  EXPECT_FALSE(s.doc().modified);
}

TEST(PdfaDialog, WarnsBeforeBreakingSignaturesAndRefusesToJudgeAnUnreadableDocument) {
  PdfaScreen s;
  s.open(page_pdf("", {"<< /FT /Sig /T (Sig1) /V 6 0 R >>",
                       "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                       "/ByteRange [0 1 2 3] /Contents <00> >>"},
                  "/AcroForm << /Fields [5 0 R] >>"));
  s.command("standards.pdfa");
  s.settle();
  EXPECT_TRUE(s.shows("Converting removes the document's signatures' validity."));

  PdfaScreen plain;
  plain.open(page_pdf(""));
  plain.command("standards.pdfa");
  EXPECT_FALSE(plain.shows("Converting removes the document's signatures' validity."));
  plain.app->session.get_mut(plain.app->tabs[0]->view.doc)->editor.reset();
  plain.click(Role::Button, "Verify");
  EXPECT_FALSE(plain.state().issues.has_value());
  EXPECT_TRUE(plain.shows("This document can't be checked: it couldn't be read for editing"));
  EXPECT_FALSE(plain.shows("No problems found: the document conforms to PDF/A-2b."));
  EXPECT_TRUE(plain.shows("Declared conformance: none"));
}

TEST(PdfaDialog, ReadsTheDeclaredStandardsOncePerChange) {
  PdfaScreen s;
  s.open(page_pdf("1 0 0 rg"));
  int reads = 0;
  s.standards().read_declared = [&](const folium_cos::document::Document& doc) {
    ++reads;
    return folium_preflight::declared(doc);
  };
  s.command("standards.pdfa");
  for (int i = 0; i < 100; ++i) s.draw();
  EXPECT_EQ(reads, 1);
  ASSERT_TRUE(s.app->session.apply(s.app->tabs[0]->view.doc, folium_engine::Edit::ConvertPdfA{false}));
  for (int i = 0; i < 100; ++i) s.draw();
  EXPECT_EQ(reads, 2);
  EXPECT_TRUE(s.shows("Declared conformance: PDF/A-2b"));
}

TEST(PdfaDialog, CloseKeepsTheStateAndNoDocumentDeclaresNothing) {
  PdfaScreen s;
  // The command needs a document; the dialog stays open when its tab is closed.
  s.app->dialog = folium_ui::Dialog{"PdfA"};
  s.settle();
  EXPECT_TRUE(s.shows("Declared conformance: none"));
  s.click(Role::Button, "Verify");
  EXPECT_FALSE(s.state().issues.has_value());
  s.state().level = Level::A3b;
  s.click(Role::Button, "Close");
  EXPECT_FALSE(s.app->dialog.has_value());
  EXPECT_EQ(s.state().level, Level::A3b);
}

TEST(PdfaDialog, IsRegisteredAsBuilt) {
  PdfaScreen s;
  const folium_ui::CommandRegistry& commands = folium_ui::command_registry(*s.app);
  EXPECT_TRUE(commands.has_action("standards.pdfa"));
  EXPECT_FALSE(commands.is_not_built("standards.pdfa"));
  const auto* entry = folium_ui::dialogs::dialog_registry().find(folium_ui::DialogId{"PdfA"});
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->bound);
  EXPECT_EQ(entry->width, 520);
}

}  // namespace
