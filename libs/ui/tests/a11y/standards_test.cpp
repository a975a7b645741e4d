// The PDF/A dialog as the widget registry sees it: the hint on opening, the declared
// conformance and output intents, the level switch that drops a verification, the issues
// with their pages and clauses, the three outcomes of Save as PDF/A, undo keeping the list,
// the warnings for a signed document and for one that can't be read, and what the
// declared standards cost per frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dialogs/dialog_screen.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/a11y/standards_ui.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/dialog_registry.hpp"

namespace {

using folium_preflight::Level;
using loom_ui::gui::Role;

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
                  "", "/Annots [5 0 R]"));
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

TEST(PdfaDialog, SaveAsPdfaSaysWhatRemains) {
  struct Case {
    std::string pdf;
    std::string toast;
    bool claim;  // the "declares, but problems remain" line
  };
  const std::vector<Case> cases{
      {page_pdf("1 0 0 rg"),
       "The document now conforms to PDF/A-2b; save it to keep the changes", false},
      {page_pdf("", {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}),
       "Fixed what could be fixed; 1 problem remains", true},
      {page_pdf("0 0 0 1 k", {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}),
       "Fixed what could be fixed; 3 problems remain", true},
  };
  for (const Case& c : cases) {
    PdfaScreen s;
    s.open(c.pdf);
    s.command("standards.pdfa");
    s.click(Role::Button, "Save as PDF/A");
    EXPECT_EQ(s.notice(), c.toast);
    EXPECT_EQ(s.doc().generation, 1u);
    EXPECT_EQ(s.shows("The file now declares PDF/A-2b, but the problems listed below remain."), c.claim)
        << c.toast;
    EXPECT_EQ(s.shows("No problems found: the document conforms to PDF/A-2b."), !c.claim) << c.toast;
    EXPECT_TRUE(s.shows("Declared conformance: PDF/A-2b"));
    EXPECT_TRUE(s.shows("Output intent: sRGB IEC61966-2.1") || c.claim);
  }
}

TEST(PdfaDialog, UndoKeepsTheListUntilVerifiedAgain) {
  PdfaScreen s;
  s.open(page_pdf("1 0 0 rg"));
  s.command("standards.pdfa");
  s.click(Role::Button, "Save as PDF/A");
  ASSERT_TRUE(s.state().issues && s.state().issues->empty());
  ASSERT_TRUE(s.app->execute("edit.undo"));
  s.settle();
  EXPECT_TRUE(s.state().issues && s.state().issues->empty());
  EXPECT_TRUE(s.shows("Declared conformance: none"));
  s.click(Role::Button, "Verify");
  EXPECT_TRUE(s.shows("The document has no XMP metadata"));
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
  s.click(Role::Button, "Save as PDF/A");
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
