// The Recognize Text dialog as the widget registry sees it: the range clamped to the
// active document before it is drawn, the fields that follow the page choice, the
// resolution kept between openings, the line and the disabled button without models,
// and the switch that has pages with text recognised again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dialogs/dialog_screen.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "screen_names.hpp"

namespace {

namespace ou = folium_ui::ocr_ui;
using namespace screen_test_names;

// The tests look for this exact wording on screen, so a change to the dialog's message has to be
// made here as well.
constexpr std::string_view kMissing =
    "Text recognition isn't installed: its model files are missing. Reinstall Folium, or set "
    "FOLIUM_MODELS to the folder that holds them.";

// The availability check reads `models` through `this` on each call, so a test can add or remove
// the models while the dialog is open. The fixture must stay where it was built, since the app
// holds that pointer.
struct OcrScreen : folium_ui::testing::DialogScreen {
  bool models = true;
  OcrScreen() {
    app->prefs.language = "en";
    text_recognition_of(*app).available = [this] { return models; };
  }
  // A reference into the app's own state: what a test writes here before opening is what the
  // dialog draws, and what the dialog changes can be read back here.
  ou::OcrChoices& choices() { return text_recognition_of(*app).choices; }
  // Sets the dialog directly instead of running "ocr.recognize", because that command opens
  // nothing without a document and one range case has none.
  void open_dialog() {
    app->dialog = Dialog{"RecognizeText"};
    settle();
  }
  std::string value(Role role, std::string_view label) { return node(role, label).value; }
  bool disabled(Role role, std::string_view label) { return node(role, label).flags.disabled; }
};

TEST(OcrDialogRange, IsClampedToTheActiveDocumentBeforeItIsDrawn) {
  struct Case {
    int pages;  // -1: no document open
    std::size_t from, to;
    std::string shown_from, shown_to;
  };
  // With three pages, 5 to 9 becomes 3 to 3. In 4 to 2 the upper end stays and "From" drops to 2.
  // A zero is raised to 1, as pages are counted from one here.
  const std::vector<Case> cases = {
      {3, 5, 9, "3", "3"},                        // left from a longer document
      {3, 4, 2, "2", "2"},                        // "From" above "to"
      {3, 0, 0, "1", "1"},                        // nothing counts as the first page
      {3, 2, 3, "2", "3"},                        // already within
      {-1, 4, 7, "1", "1"}, {0, 2, 5, "1", "1"},  // a document without pages still has one to count
  };
  for (const auto& c : cases) {
    OcrScreen s;
    if (c.pages > 0) s.open(folium_testing::blank_pdf(c.pages));
    // A document without pages does not open: one whose page list the session emptied.
    if (c.pages == 0) s.app->session.get_mut(s.open(folium_testing::blank_pdf(1)))->info.pages.clear();
    // The choices are set before the dialog opens, so the values checked below can only have been
    // corrected by the opening itself.
    s.choices().pages = ou::PageChoice::Range;
    s.choices().from = c.from;
    s.choices().to = c.to;
    s.open_dialog();
    EXPECT_EQ(s.value(Role::TextField, "From"), c.shown_from) << c.pages << " " << c.from;
    EXPECT_EQ(s.value(Role::TextField, "to"), c.shown_to) << c.pages << " " << c.to;
    // The stored choice must be corrected along with the field, since the job's page list is made
    // from the choice and not from what is drawn.
    EXPECT_EQ(std::to_string(s.choices().from), c.shown_from);
    EXPECT_EQ(std::to_string(s.choices().to), c.shown_to);
  }
}

TEST(OcrDialogRange, TheFieldsServeOnlyTheRangeAndKeepTheirNumbers) {
  OcrScreen s;
  s.open(folium_testing::blank_pdf(5));
  s.open_dialog();
  EXPECT_TRUE(s.node(Role::CheckBox, "All pages").flags.toggled);
  EXPECT_TRUE(s.disabled(Role::TextField, "From"));
  s.click(Role::CheckBox, "From");
  EXPECT_EQ(s.choices().pages, ou::PageChoice::Range);
  EXPECT_FALSE(s.disabled(Role::TextField, "From"));
  EXPECT_FALSE(s.disabled(Role::TextField, "to"));
  // The upper end is set first. A "From" above "to" is lowered to it, so a 2 typed first would
  // depend on what "to" held.
  s.act(Role::TextField, "to", loom_ui::gui::ActionKind::SetValue, "4");
  s.act(Role::TextField, "From", loom_ui::gui::ActionKind::SetValue, "2");
  EXPECT_EQ(s.choices().from, 2u);
  EXPECT_EQ(s.choices().to, 4u);
  // Typed past the last page, the field holds the last page.
  s.act(Role::TextField, "to", loom_ui::gui::ActionKind::SetValue, "40");
  EXPECT_EQ(s.choices().to, 5u);
  // Leaving the range only disables the fields. They still show 2 and 5, the 5 being what the
  // typed 40 became.
  for (const std::string_view choice : {"Current page", "All pages"}) {
    s.click(Role::CheckBox, choice);
    EXPECT_TRUE(s.disabled(Role::TextField, "From")) << choice;
    EXPECT_TRUE(s.disabled(Role::TextField, "to")) << choice;
    EXPECT_EQ(s.value(Role::TextField, "From"), "2") << choice;
    EXPECT_EQ(s.value(Role::TextField, "to"), "5") << choice;
  }
}

TEST(OcrDialogSettings, ShowTheLanguageTheOutputAndTheResolutionKeptBetweenOpenings) {
  OcrScreen s;
  s.open(folium_testing::blank_pdf(1));
  s.command("ocr.recognize");
  ASSERT_EQ(s.app->dialog, Dialog{"RecognizeText"});
  EXPECT_TRUE(s.shows("Recognize Text"));
  EXPECT_EQ(s.value(Role::Button, "Document language"), "English");
  EXPECT_EQ(s.value(Role::Button, "Output"), "Searchable Image (Exact)");
  EXPECT_EQ(s.value(Role::Button, "Downsample to"), "300 dpi");
  s.click(Role::Button, "Downsample to");
  for (const char* item : {"600 dpi", "300 dpi", "150 dpi", "72 dpi"})
    EXPECT_TRUE(s.has(Role::MenuItem, item)) << item;
  s.click(Role::MenuItem, "72 dpi");
  EXPECT_EQ(s.choices().dpi, 72u);
  s.click(Role::Button, "Cancel");
  EXPECT_FALSE(s.app->dialog);
  // Cancel closes the dialog but does not take back the resolution picked in it, so the second
  // opening starts from 72 dpi.
  s.command("ocr.recognize");
  EXPECT_EQ(s.value(Role::Button, "Downsample to"), "72 dpi");
  EXPECT_FLOAT_EQ(ou::options_of(s.choices()).dpi, 72.0f);
  EXPECT_EQ(ou::options_of(s.choices()).language, "en");
}

TEST(OcrDialogModels, WithoutThemTheLineShowsAndOnlyCancelWorks) {
  for (const bool models : {true, false}) {
    OcrScreen s;
    s.models = models;
    s.open(folium_testing::blank_pdf(1));
    s.open_dialog();
    EXPECT_EQ(s.shows(kMissing), !models);
    EXPECT_EQ(s.disabled(Role::Button, "Recognize text"), !models);
    // The models are looked for every frame: once they are there, the line goes.
    if (!models) {
      s.models = true;
      s.settle();
      EXPECT_FALSE(s.shows(kMissing));
      EXPECT_FALSE(s.disabled(Role::Button, "Recognize text"));
      // The models go away again and a frame is drawn before the click, so the click meets a
      // disabled button: the dialog stays open and no job record appears.
      s.models = false;
      s.settle();
      s.click(Role::Button, "Recognize text");
      EXPECT_EQ(s.app->dialog, Dialog{"RecognizeText"});
      EXPECT_FALSE(text_recognition_of(*s.app).progress);
    }
    s.click(Role::Button, "Cancel");
    EXPECT_FALSE(s.app->dialog);
    EXPECT_FALSE(text_recognition_of(*s.app).progress);
  }
}

TEST(OcrDialogSwitch, TellsTheJobNotToSkipPagesWithText) {
  OcrScreen s;
  s.open(folium_testing::blank_pdf(1));
  s.open_dialog();
  EXPECT_TRUE(ou::options_of(s.choices()).skip_pages_with_text);
  EXPECT_TRUE(
      s.shows("Pictures on those pages are recognized too; words already in the page's "
              "text are not added again"));
  // The switch and the option are opposites: ticking it sets `include_text_pages`, which turns
  // `skip_pages_with_text` off.
  s.click(Role::CheckBox, "Also recognize pages that already have text");
  EXPECT_TRUE(s.choices().include_text_pages);
  EXPECT_FALSE(ou::options_of(s.choices()).skip_pages_with_text);
}

// The second argument of `pages_of` is the current page counted from zero, while `from` and `to`
// count from one.
TEST(OcrDialogPages, BecomeTheJobsPageList) {
  ou::OcrChoices c;
  c.from = 2;
  c.to = 4;
  // All pages is the default choice and gives an empty list, even though `from` and `to` are set.
  // The job takes an empty list as the whole document.
  EXPECT_EQ(ou::pages_of(c, 6), std::vector<std::size_t>{});
  c.pages = ou::PageChoice::Current;
  EXPECT_EQ(ou::pages_of(c, 6), std::vector<std::size_t>{6});
  c.pages = ou::PageChoice::Range;
  // Both ends are included and shifted down by one: 2 to 4 gives indexes 1, 2 and 3.
  EXPECT_EQ(ou::pages_of(c, 6), (std::vector<std::size_t>{1, 2, 3}));
  // A zero start counts as the first page. Subtracting one from it directly would wrap around, as
  // the type is unsigned.
  c.from = 0;
  c.to = 1;
  EXPECT_EQ(ou::pages_of(c, 6), std::vector<std::size_t>{0});
}

}  // namespace
