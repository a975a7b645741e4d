// The Number pages dialog without a window: its preview, the range the command takes from
// the selection, the clamps of its fields, and OK numbering the pages as one undo step.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/pages/number_pages.hpp"
#include "folium/ui/look/icons.hpp"
#include "dialogs/dialog_screen.hpp"
#include "screen_names.hpp"

namespace number_pages_tests {

using folium_organize::labels::LabelStyle;
using namespace screen_test_names;
using folium_ui::dialogs::NumberDraft;
namespace dialogs = folium_ui::dialogs;

// Opens a blank document and reaches the dialog's draft by its id. draft() hides the base class's
// template of the same name, so the call inside it is qualified. It dereferences the result
// unchecked: the draft must exist, as it does right after opening, before the dialog has been
// shown.
struct Rig : folium_ui::testing::DialogScreen {
  explicit Rig(int pages) { open(folium_testing::blank_pdf(pages)); }
  NumberDraft& draft() { return *DialogScreen::draft<NumberDraft>(DialogId{"NumberPages"}); }
};

TEST(NumberingPreview, Rows) {
  struct Case {
    // Fields in order: prefix, first page, last page, start number, style. Pages count from 1
    // here.
    NumberDraft draft;
    std::string preview;
  };
  // The preview gives the first two labels and the last. One page gives its label alone. Pages 3
  // to 10 are eight pages, so the last is viii. With two pages the second label is also the last
  // and appears twice: 26 is Z, 27 is AA. Style None with no prefix leaves just the separators. A
  // start of 99999 still counts on past it, to 100003 on the fifth page.
  const Case cases[] = {
      {{"", 4, 4, 7, LabelStyle::Decimal}, "7"},
      {{"\u00a7.", 3, 10, 1, LabelStyle::LowerRoman}, "\u00a7.i, \u00a7.ii \u2026 \u00a7.viii"},
      {{"", 1, 3, 1, LabelStyle::None}, ",  \u2026 "},
      {{"A-", 1, 2, 26, LabelStyle::UpperLetters}, "A-Z, A-AA \u2026 A-AA"},
      {{"", 1, 5, 99999, LabelStyle::Decimal}, "99999, 100000 \u2026 100003"},
  };
  for (const Case& c : cases) EXPECT_EQ(dialogs::numbering_preview(c.draft), c.preview);
  const NumberDraft d{"p", 3, 10, 5, LabelStyle::UpperRoman};
  // The edit counts pages from 0 and includes both ends: 3 to 10 becomes 2 to 9.
  EXPECT_EQ(dialogs::numbering_edit(d), folium_engine::Edit(folium_engine::Edit::NumberPages{
                                            2, 9, LabelStyle::UpperRoman, "p", 5}));
}

TEST(NumberPagesCommand, TakesTheSelectedSpanElseTheCurrentPage) {
  Rig rig(12);
  rig.draft().prefix = "kept";
  auto& view = rig.app->tabs[0]->view;
  // Listed out of order and with gaps: the span runs from the smallest to the largest, 1 to 7,
  // which the dialog shows as 2 to 8.
  view.selected_pages = {4, 1, 7};
  ASSERT_TRUE(rig.app->execute("page.number"));
  EXPECT_EQ(rig.app->dialog, Dialog{"NumberPages"});
  EXPECT_EQ(rig.draft().from, 2u);
  EXPECT_EQ(rig.draft().to, 8u);
  EXPECT_EQ(rig.draft().prefix, "kept");
  view.selected_pages.clear();
  view.page = 0;
  ASSERT_TRUE(rig.app->execute("page.number"));
  EXPECT_EQ(rig.draft().from, 1u);
  EXPECT_EQ(rig.draft().to, 1u);
}

TEST(NumberPagesDialog, FieldsClampAndTheStyleComboChooses) {
  Rig rig(12);
  rig.app->dialog = Dialog{"NumberPages"};
  // Written straight into the draft, past any field, so it is the drawing that has to bring it
  // down to 12.
  rig.draft().to = 50;
  rig.draw();
  EXPECT_EQ(rig.draft().to, 12u) << "past the page count";
  rig.act(Role::TextField, "Pages", ActionKind::SetValue, "9");
  rig.act(Role::TextField, "to", ActionKind::SetValue, "5");
  EXPECT_EQ(rig.draft().from, 9u);
  EXPECT_EQ(rig.draft().to, 9u) << "raised to the first page";
  rig.act(Role::TextField, "Start", ActionKind::SetValue, "0");
  EXPECT_EQ(rig.draft().start, 1u);
  rig.act(Role::TextField, "Start", ActionKind::SetValue, "100000");
  EXPECT_EQ(rig.draft().start, 99999u);
  rig.act(Role::Button, "Style", ActionKind::Click);
  rig.act(Role::MenuItem, "None (prefix only)", ActionKind::Click);
  EXPECT_EQ(rig.draft().style, LabelStyle::None);
  rig.act(Role::TextField, "Prefix", ActionKind::SetValue, "Ap-");
  EXPECT_EQ(rig.draft().prefix, "Ap-");
  // Without a number every page in the span gets the same label, so the text names it once.
  EXPECT_TRUE(
      rig.h.ctx().registry().find(Role::Label, "Labels: Ap-. Later pages keep their labels."));
}

TEST(NumberPagesDialog, OkNumbersTheSpanAsOneUndoStep) {
  Rig rig(6);
  rig.app->tabs[0]->view.selected_pages = {2, 3, 4};
  ASSERT_TRUE(rig.app->execute("page.number"));
  rig.draw();
  rig.act(Role::Button, "Style", ActionKind::Click);
  rig.act(Role::MenuItem, "i, ii, iii", ActionKind::Click);
  rig.act(Role::TextField, "Prefix", ActionKind::SetValue, "A-");
  rig.act(Role::Button, "OK", ActionKind::Click);
  EXPECT_FALSE(rig.app->dialog);
  std::vector<std::string> labels;
  for (const auto& page : rig.doc().info.pages) labels.push_back(page.label);
  // Page 6 keeps its own label: the new numbering ends with the span and the old one doesn't
  // restart after it.
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "A-i", "A-ii", "A-iii", "6"}));
  EXPECT_EQ(rig.doc().editor->undo.size(), 1u);
  // Cancel leaves the document as it is.
  ASSERT_TRUE(rig.app->execute("page.number"));
  rig.draw();
  rig.act(Role::Button, "Cancel", ActionKind::Click);
  EXPECT_EQ(rig.doc().editor->undo.size(), 1u);
}

}  // namespace number_pages_tests
