#include "folium/ui/app/state_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "folium/ui/dialogs/registry.hpp"

namespace folium_ui {
namespace {

TEST(StateNames, ModesAndInspectorPagesInTheirOrder) {
  const std::vector<std::string_view> modes{"AllTools", "Read", "Edit", "Convert", "Sign"};
  for (std::size_t i = 0; i < modes.size(); ++i)
    EXPECT_EQ(state_text(Mode(static_cast<Mode::Value>(i))), modes[i]);
  const std::vector<std::string_view> panels{
      "Comments",   "Bookmarks",     "Pages", "Fields", "Layers", "Attachments",
      "Signatures", "Accessibility", "Tags",  "Search", "Compare"};
  for (std::size_t i = 0; i < panels.size(); ++i)
    EXPECT_EQ(state_text(RightPanel(static_cast<RightPanel::Value>(i))), panels[i]);
}

TEST(StateNames, ToolsPanelNamesItsGroupInQuotes) {
  EXPECT_EQ(LeftPanel{}.text(), "AllTools");
  EXPECT_EQ(LeftPanel{LeftPanel::Tool{"fill_sign"}}.text(), "Tool(\"fill_sign\")");
  EXPECT_EQ(LeftPanel{LeftPanel::Tool{"export"}}.text(), "Tool(\"export\")");
}

// Every kind has a name of its own, a plain identifier its family registers with its
// dialog; a few of them, one from each family that registers and the dialogs not built
// yet, read as the state report has always given them.
TEST(StateNames, EveryDialogKindAndSubPage) {
  std::set<std::string> seen;
  for (std::uint8_t k = 0; k < Dialog::kKinds; ++k) {
    const auto kind = static_cast<Dialog::Kind>(k);
    const std::string name(dialogs::dialog_registry().name(kind));
    SCOPED_TRACE(static_cast<int>(k));
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0])));
    EXPECT_TRUE(std::ranges::all_of(name, [](char c) {
      return std::isalpha(static_cast<unsigned char>(c));
    })) << name;
    EXPECT_TRUE(seen.insert(name).second) << name << " names two kinds";
    if (!Dialog::has_page(kind)) EXPECT_EQ(Dialog{kind}.text(), name);
  }
  const std::vector<std::pair<Dialog::Kind, std::string>> named{
      {Dialog::CreateImages, "CreateImages"},
      {Dialog::Revert, "Revert"},
      {Dialog::Split, "Split"},
      {Dialog::BulkFieldProps, "BulkFieldProps"},
      {Dialog::SummarizeComments, "SummarizeComments"},
      {Dialog::JsConsole, "JsConsole"},
      {Dialog::ActionWizard, "ActionWizard"},
      {Dialog::Print, "Print"},
      {Dialog::RedactApply, "RedactApply"},
      {Dialog::RedactProps, "RedactProps"},
      {Dialog::RecognizeText, "RecognizeText"},
      {Dialog::Signature, "Signature"},
      {Dialog::CertificateViewer, "CertificateViewer"},
      {Dialog::Sign, "Sign"},
      {Dialog::Optimize, "Optimize"},
      {Dialog::AuditSpace, "AuditSpace"},
      {Dialog::AccessibilityOptions, "AccessibilityOptions"}};
  for (const auto& [kind, text] : named) EXPECT_EQ(Dialog{kind}.text(), text);

  const std::vector<std::pair<Dialog, std::string>> pages{
      {Dialog::properties(Dialog::Description), "Properties(Description)"},
      {Dialog::properties(Dialog::InitialView), "Properties(InitialView)"},
      {Dialog::properties(Dialog::Security), "Properties(Security)"},
      {Dialog::properties(Dialog::Fonts), "Properties(Fonts)"},
      {Dialog::properties(Dialog::Advanced), "Properties(Advanced)"},
      {Dialog::marks(Dialog::HeaderFooter), "Marks(HeaderFooter)"},
      {Dialog::marks(Dialog::Watermark), "Marks(Watermark)"},
      {Dialog::marks(Dialog::Background), "Marks(Background)"},
      {Dialog::export_(Dialog::Image), "Export(Image)"},
      {Dialog::export_(Dialog::Text), "Export(Text)"},
      {Dialog::export_(Dialog::AllImages), "Export(AllImages)"},
  };
  for (const auto& [dialog, text] : pages) EXPECT_EQ(dialog.text(), text);

  // Turning the Properties dialog from Security to Fonts changes its text.
  Dialog open = Dialog::properties(Dialog::Security);
  EXPECT_EQ(open.text(), "Properties(Security)");
  open.page = Dialog::Fonts;
  EXPECT_EQ(open.text(), "Properties(Fonts)");
}

}  // namespace
}  // namespace folium_ui
