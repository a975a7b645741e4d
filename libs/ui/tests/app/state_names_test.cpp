#include "folium/ui/app/state_names.hpp"

#include <gtest/gtest.h>

#include <vector>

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

TEST(StateNames, EveryDialogKindAndSubPage) {
  const std::vector<std::string> kinds{"CreateImages",
                                       "Properties(Description)",
                                       "About",
                                       "Shortcuts",
                                       "Split",
                                       "NumberPages",
                                       "Protect",
                                       "PageBoxes",
                                       "Marks(HeaderFooter)",
                                       "Export(Image)",
                                       "Signature",
                                       "CommentProps",
                                       "ReplacePages",
                                       "FieldProps",
                                       "BulkFieldProps",
                                       "RedactPages",
                                       "RedactSearch",
                                       "RedactProps",
                                       "RedactApply",
                                       "Print",
                                       "Revert",
                                       "LinkProps",
                                       "Extract",
                                       "RotatePages",
                                       "RemoveHidden",
                                       "Sanitize",
                                       "Recovery",
                                       "SummarizeComments",
                                       "Sign",
                                       "Optimize",
                                       "DuplicateField",
                                       "AccessibilityOptions",
                                       "RecognizeText",
                                       "JsConsole",
                                       "DocumentJs",
                                       "Preferences",
                                       "CompareFiles",
                                       "ActionWizard",
                                       "PdfA",
                                       "CreateStamp",
                                       "AltText",
                                       "AuditSpace",
                                       "CertificateViewer"};
  ASSERT_EQ(kinds.size(), Dialog::kKinds);
  for (std::size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ((Dialog{static_cast<Dialog::Kind>(i), 0}.text()), kinds[i]) << i;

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
