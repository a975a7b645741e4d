#include "folium/ui/app/state_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "folium/ui/shared/dialog_registry.hpp"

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

// Every registered id is a plain identifier of its own, the text the state report gives for
// a dialog without pages; a dialog with pages reads its page's name as its family registered
// it, and one turned to another page reads that one.
TEST(StateNames, EveryDialogIdAndPage) {
  const dialogs::DialogRegistry& registry = dialogs::dialog_registry();
  EXPECT_TRUE(registry.duplicates().empty());
  EXPECT_EQ(registry.ids().size(), 44u);
  std::set<std::string_view> seen;
  for (DialogId kind : registry.ids()) {
    const std::string_view name = kind.name();
    SCOPED_TRACE(name);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0])));
    EXPECT_TRUE(std::ranges::all_of(name, [](char c) {
      return std::isalpha(static_cast<unsigned char>(c));
    })) << name;
    EXPECT_TRUE(seen.insert(name).second) << name << " is registered twice";
    if (registry.pages(kind).empty()) {
      EXPECT_EQ(Dialog{kind}.text(), name);
    }
  }

  const std::vector<std::pair<Dialog, std::string>> pages{
      {Dialog::on_page("Properties", "Description"), "Properties(Description)"},
      {Dialog::on_page("Properties", "InitialView"), "Properties(InitialView)"},
      {Dialog::on_page("Properties", "Security"), "Properties(Security)"},
      {Dialog::on_page("Properties", "Fonts"), "Properties(Fonts)"},
      {Dialog::on_page("Properties", "Advanced"), "Properties(Advanced)"},
      {Dialog::on_page("Marks", "HeaderFooter"), "Marks(HeaderFooter)"},
      {Dialog::on_page("Marks", "Watermark"), "Marks(Watermark)"},
      {Dialog::on_page("Marks", "Background"), "Marks(Background)"},
      {Dialog::on_page("Export", "Image"), "Export(Image)"},
      {Dialog::on_page("Export", "Text"), "Export(Text)"},
      {Dialog::on_page("Export", "AllImages"), "Export(AllImages)"},
      // A page the dialog does not have is its first; a dialog without pages has none.
      {Dialog::on_page("Marks", "Nowhere"), "Marks(HeaderFooter)"},
      {Dialog::on_page("Print", "Security"), "Print"},
  };
  for (const auto& [dialog, text] : pages) EXPECT_EQ(dialog.text(), text);
  EXPECT_EQ(Dialog::on_page("Properties", "Fonts").page, 3);
  EXPECT_EQ(Dialog::on_page("Export", "AllImages").page, 2);

  // Turning the Properties dialog from Security to Fonts changes its text.
  Dialog open = Dialog::on_page("Properties", "Security");
  EXPECT_EQ(open.text(), "Properties(Security)");
  open.page = Dialog::on_page("Properties", "Fonts").page;
  EXPECT_EQ(open.text(), "Properties(Fonts)");
}

}  // namespace
}  // namespace folium_ui
