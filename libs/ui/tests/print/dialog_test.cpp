// The Print dialog as the widget registry sees it: the printer combo and its notes, the
// copies and page choices, the page size row and its shortcut, the sizing tabs, the
// preview's lines and sheet row, and the primary button.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../dialogs/dialog_screen.hpp"
#include "../held_jobs.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/print/dialog.hpp"
#include "folium/ui/print/draft.hpp"
#include "folium/ui/print/family.hpp"
#include "screen_names.hpp"

namespace {

namespace pu = folium_ui::print_ui;
namespace fp = folium_print;
using namespace screen_test_names;

// A document of `count` pages of `w` by `h` points.
std::string pages_pdf(int count, double w, double h) {
  // The references count on each object's place in this vector, from 1: the catalog is 1, the page
  // tree 2 and the pages start at 3. For two pages the kids read "3 0 R 4 0 R ", so an object
  // pushed before the pages would shift every reference.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  for (int i = 0; i < count; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " " +
                      std::to_string(h) + "] >>");
  return folium_testing::write_pdf(objects);
}

// The default page is 612 by 792 points, 8.5 by 11 inches at 72 points to the inch.
struct PrintScreen : folium_ui::testing::DialogScreen {
  explicit PrintScreen(int count = 4, double w = 612, double h = 792) {
    // The tests find widgets by their English text, so the language is fixed before anything is
    // drawn.
    app->prefs.language = "en";
    open(pages_pdf(count, w, h));
  }
  // Hands out the application's draft by reference. A test can put the dialog into a state without
  // clicking there, then draws or settles so that the widgets catch up.
  pu::PrintDraft& draft() { return pu::draft_of(*app); }
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void open_print() {
    command("print.dialog");
    ASSERT_EQ(app->dialog, Dialog{"Print"});
  }
  // The role is needed beside the label because labels repeat: "Custom scale:" names both a check
  // box and a text field.
  bool disabled(Role role, std::string_view label) { return node(role, label).flags.disabled; }
};

TEST(PrintDialogPrinter, TheComboListsThePrintersAndSaveAsPdf) {
  PrintScreen s;
  s.open_print();
  EXPECT_EQ(s.node(Role::Button, "Printer:").value, "Save as PDF");
  EXPECT_TRUE(s.disabled(Role::Button, "Properties\u2026"));
  s.draft().printers_loading = true;
  s.draw();
  // This one click opens the menu, and it stays open over the draws below, where the printer rows
  // are checked and "Lab" is picked.
  s.click(Role::Button, "Printer:");
  EXPECT_TRUE(s.has(Role::MenuItem, "Looking for printers\u2026"));
  EXPECT_TRUE(s.has(Role::MenuItem, "Save as PDF"));

  // The members are the name, whether it is the system's default, and the two-sided answer, left
  // unset here.
  s.draft().printers = {{"Lab", false, {}}, {"Office", true, {}}};
  s.draft().printer = "Office";
  s.draft().printers_loading = false;
  s.draw();
  s.draw();
  EXPECT_TRUE(s.has(Role::MenuItem, "Office (default)"));
  EXPECT_FALSE(s.has(Role::MenuItem, "Looking for printers\u2026"));
  // The "(default)" mark belongs to the menu row; the closed combo shows the bare name.
  EXPECT_EQ(s.node(Role::Button, "Printer:").value, "Office");
  EXPECT_FALSE(s.disabled(Role::Button, "Properties\u2026"));
  s.click(Role::MenuItem, "Lab");
  EXPECT_EQ(s.draft().printer, "Lab");
  EXPECT_TRUE(s.draft().printer_chosen);
  // The primary button is named after the target: "Print" for a printer, "Save as PDF" when none
  // is chosen.
  EXPECT_EQ(s.node(Role::Button, "Print").flags.disabled, false);
}

TEST(PrintDialogPrinter, TheTwoSidedNoteShowsOnlyForAPrinterThatSaysNo) {
  const std::string note =
      "This printer's driver doesn't take two-sided settings from other programs, so its own "
      "setting applies. Change it in Properties\u2026";
  // The answer has three states. Only a plain false brings the note; an unset answer is not taken
  // as a no. Each case gets a new screen, so no draft carries over.
  for (const auto& [two_sided, shown] :
       std::vector<std::pair<std::optional<bool>, bool>>{{false, true}, {std::nullopt, false}, {true, false}}) {
    PrintScreen s;
    s.open_print();
    s.draft().printers = {{"Office", true, two_sided}};
    s.draft().printer = "Office";
    s.settle();
    EXPECT_EQ(s.shows(note), shown);
  }
}

TEST(PrintDialogPages, CopiesRangeAndSelection) {
  PrintScreen s;
  s.open_print();
  // Copies are held within 1 to 999: 0 becomes 1 and 5000 becomes 999.
  s.act(Role::TextField, "Copies:", ActionKind::SetValue, "0");
  EXPECT_EQ(s.draft().copies, 1u);
  s.act(Role::TextField, "Copies:", ActionKind::SetValue, "5000");
  EXPECT_EQ(s.draft().copies, 999u);
  // The range field goes by the document's full range, "1-4" for four pages, and is enabled only
  // while "Pages" is chosen.
  EXPECT_TRUE(s.disabled(Role::TextField, "1-4"));
  s.click(Role::CheckBox, "Pages");
  EXPECT_EQ(s.draft().page_choice, pu::PageChoice::Range);
  EXPECT_FALSE(s.disabled(Role::TextField, "1-4"));
  EXPECT_FALSE(s.has(Role::CheckBox, "Selected pages (3)"));

  s.app->dialog.reset();
  // Page indexes count from 0, so these are pages 1, 2 and 4. The selection is looked at when the
  // dialog opens, hence the close and reopen: it then replaces the Range choice made above, and
  // once cleared the choice falls back to All.
  s.app->tabs.back()->view.selected_pages = {0, 1, 3};
  s.open_print();
  EXPECT_TRUE(s.has(Role::CheckBox, "Selected pages (3)"));
  EXPECT_EQ(s.draft().page_choice, pu::PageChoice::Selected);
  s.app->dialog.reset();
  s.app->tabs.back()->view.selected_pages.clear();
  s.open_print();
  EXPECT_FALSE(s.has(Role::CheckBox, "Selected pages (3)"));
  EXPECT_EQ(s.draft().page_choice, pu::PageChoice::All);
}

TEST(PrintDialogPages, AnA4PageInMillimetresAndMatchPage) {
  PrintScreen s(2, 595.28, 841.89);
  s.app->prefs.units = folium_ui::units::Unit::Millimetres;
  s.open_print();
  // 595.28 points / 72 × 25.4 is 210.0 mm, and 841.89 points give 297.0 mm.
  EXPECT_TRUE(s.shows("PDF page: 210.0 \u00d7 297.0 mm"));
  // Paper, tab, size mode and orientation are first moved off the values the button sets, so the
  // checks after the click can't pass on leftovers.
  s.draft().paper = 0;
  s.draft().layout_tab = pu::LayoutTab::Multiple;
  s.draft().size_mode = fp::SizeMode::Fit;
  s.draft().orientation = fp::Orientation::Landscape;
  s.draft().preview_sheet = 1;
  s.draw();
  s.click(Role::Button, "Match page at 100%");
  EXPECT_EQ(s.draft().paper, 4u);
  EXPECT_EQ(s.draft().layout_tab, pu::LayoutTab::Size);
  EXPECT_EQ(s.draft().size_mode, fp::SizeMode::ActualSize);
  EXPECT_EQ(s.draft().orientation, fp::Orientation::Auto);
  EXPECT_EQ(s.draft().preview_sheet, 0u);

  // No listed paper matches 500 by 700 points, so the button is disabled and the paper stays at
  // its default.
  PrintScreen odd(1, 500, 700);
  odd.open_print();
  EXPECT_TRUE(odd.disabled(Role::Button, "Match page at 100%"));
  EXPECT_EQ(odd.draft().paper, pu::kDefaultPaper);
}

TEST(PrintDialogPreview, ScaleLinesFollowTheSizeChoice) {
  const std::string changes = "Drawing scale changes. Use Actual size for full-scale plans.";
  PrintScreen s;
  s.open_print();
  s.draft().paper = 0;
  s.click(Role::CheckBox, "Actual size");
  EXPECT_TRUE(s.shows("PDF scale: 100.00%"));
  EXPECT_TRUE(s.shows("Printer paper and scaling may differ. Check driver settings."));
  EXPECT_FALSE(s.shows(changes));
  EXPECT_TRUE(s.disabled(Role::TextField, "Custom scale:"));
  s.click(Role::CheckBox, "Custom scale:");
  EXPECT_FALSE(s.disabled(Role::TextField, "Custom scale:"));
  s.act(Role::TextField, "Custom scale:", ActionKind::SetValue, "250");
  EXPECT_TRUE(s.shows("PDF scale: 250.00%"));
  EXPECT_TRUE(s.shows(changes));
  // The single scale line belongs to the Size tab. Here four pages fill two sheets, so the tab
  // starts with more than one page to a sheet.
  s.click(Role::Tab, "Multiple");
  EXPECT_FALSE(s.shows("PDF scale: 250.00%"));
  EXPECT_TRUE(s.shows("Sheet 1 of 2"));
}

TEST(PrintDialogPreview, CutAndStackOnBothSidesShowsTheMessageAndBlocksPrinting) {
  const std::string stack_note =
      "Print single-sided. Keep the sheets in order, cut at the marks, then stack the piles left "
      "to right, top to bottom.";
  PrintScreen s;
  s.open_print();
  s.draft().layout_tab = pu::LayoutTab::Multiple;
  s.draft().page_order = fp::PageOrder::CutAndStack;
  s.settle();
  EXPECT_TRUE(s.shows(stack_note));
  // Checked before two-sided is switched on, so the disabled button below is due to that setting
  // alone.
  EXPECT_FALSE(s.disabled(Role::Button, "Save as PDF"));
  s.draft().two_sided = loom_print::Duplex::LongEdge;
  s.settle();
  EXPECT_TRUE(s.shows("Cut and stack needs Two-sided: Off. Print single-sided sheets."));
  EXPECT_TRUE(s.disabled(Role::Button, "Save as PDF"));
}

TEST(PrintDialogPreview, TheSheetRowStepsWithinTheSheets) {
  PrintScreen s(3);
  s.open_print();
  EXPECT_TRUE(s.shows("Sheet 1 of 3"));
  EXPECT_TRUE(s.disabled(Role::Button, "\u2039"));
  // The draft counts sheets from 0 and the row from 1: two steps go from 0 to 2, shown as "Sheet 3
  // of 3", and each arrow is disabled at its own end.
  s.click(Role::Button, "\u203a");
  s.click(Role::Button, "\u203a");
  EXPECT_TRUE(s.shows("Sheet 3 of 3"));
  EXPECT_TRUE(s.disabled(Role::Button, "\u203a"));
  EXPECT_FALSE(s.disabled(Role::Button, "\u2039"));
  // A grid the layout refuses gives no sheets.
  s.draft().layout_tab = pu::LayoutTab::Multiple;
  s.draft().pages_per_sheet = 100000;
  s.settle();
  EXPECT_TRUE(s.shows("No sheets"));
  EXPECT_TRUE(s.disabled(Role::Button, "Save as PDF"));
  // The preview stood on index 2, which no longer exists, so it has to return to 0.
  EXPECT_EQ(s.draft().preview_sheet, 0u);

  fp::Sheet landscape;
  landscape.width = 792;
  landscape.height = 612;
  // A width of 792 is drawn 296 wide, a scale of about 0.374, which makes the height of 612 about
  // 229.
  EXPECT_FLOAT_EQ(pu::sheet_scale(landscape) * 792, 296);
}

TEST(PrintDialogPrinter, TheDriverOptionsArriveForTheChosenPrinterOnly) {
  PrintScreen s;
  folium_ui::testing::HeldJobs held(s.app->jobs);
  s.open_print();
  s.draft().printers = {{"A", true, {}}, {"B", false, {}}};
  s.draft().printer = "A";
  s.draft().driver_settings = {{"Quality", "High"}};
  auto& tasks = folium_ui::printing_of(*s.app).tasks();

  // An answer for a printer no longer chosen changes nothing.
  tasks.options = pu::OptionsRequest{
      "B", held.ended_with(pu::DriverOptions(std::vector<loom_print::PrinterOption>{}))};
  // The answer is already ended, so one poll takes it. The request is dropped even when its
  // printer doesn't match, otherwise it would be polled again.
  folium_ui::printing_of(*s.app).poll();
  EXPECT_FALSE(tasks.options);
  EXPECT_FALSE(s.draft().show_properties);

  tasks.options = pu::OptionsRequest{
      "A", held.ended_with(pu::DriverOptions(std::vector<loom_print::PrinterOption>{}))};
  folium_ui::printing_of(*s.app).poll();
  s.settle();
  EXPECT_TRUE(s.shows("Printer properties"));
  EXPECT_TRUE(s.shows("This printer offers no settings of its own."));
  EXPECT_TRUE(s.draft().driver_settings.empty()) << "values read for no printer are not kept";
  s.click(Role::Button, "Done");
  EXPECT_FALSE(s.draft().show_properties);

  // An empty option list above was a success with nothing to show; this is a failure, and the
  // spooler's own text ends the message.
  tasks.options = pu::OptionsRequest{
      "A", held.ended_with(pu::DriverOptions(std::unexpected(folium_print::PrintError(folium_print::PrintError::Spool{
               loom_print::Error(loom_print::Error::Kind::SpoolerSaid, "no such printer")}))))};
  folium_ui::printing_of(*s.app).poll();
  s.settle();
  EXPECT_TRUE(s.shows("Couldn't open the printer's preferences: no such printer"));
  s.click(Role::Button, "Printer:");
  s.click(Role::MenuItem, "B");
  EXPECT_FALSE(s.draft().preferences_error) << "another printer clears the message";
}

// The printer listing runs as a job of the application's service: the dialog shows it
// loading and the frame does not wait for the spooler; a later frame takes the list in.
// Once the service has shut down (the window closing) no listing starts and the dialog
// does not show one as coming.
TEST(PrintDialogPrinterThread, TheListingIsAJobAFrameTakesInAndNoneStartsAfterShutdown) {
  PrintScreen s;
  // Holds the listing back while the loading state is checked. Only the test owns the promise, and
  // it is destroyed before the screen: if an ASSERT ends the test early, the broken promise still
  // wakes the waiting job.
  auto gate = std::make_shared<std::promise<void>>();
  std::shared_future<void> opened = gate->get_future().share();
  // Set before the dialog opens, since opening starts the listing.
  folium_ui::printing_of(*s.app).set_source(std::make_shared<const pu::PrinterSource>([opened] {
    opened.wait();
    return std::vector<loom_print::Printer>{{"Lab", true, {}}};
  }));
  auto& tasks = folium_ui::printing_of(*s.app).tasks();
  s.open_print();
  EXPECT_TRUE(s.draft().printers_loading);
  ASSERT_TRUE(tasks.printer_list.valid());
  folium_ui::printing_of(*s.app).poll();
  EXPECT_TRUE(s.draft().printers_loading) << "the frame does not wait for the spooler";
  // This only lets the job go on; it must also have ended before the poll below can take its list.
  gate->set_value();
  while (!tasks.printer_list.ended()) std::this_thread::yield();
  folium_ui::printing_of(*s.app).poll();
  EXPECT_FALSE(tasks.printer_list.valid());
  EXPECT_FALSE(s.draft().printers_loading);
  // Nobody clicked: the default printer is chosen when the list arrives.
  EXPECT_EQ(s.draft().printer, "Lab");

  s.app->dialog.reset();
  EXPECT_TRUE(s.app->stop_jobs());
  s.open_print();
  EXPECT_FALSE(tasks.printer_list.valid());
  EXPECT_FALSE(s.draft().printers_loading);
  // The list from the first opening is kept, though no new listing starts.
  EXPECT_EQ(s.draft().printers.size(), 1u);
}

}  // namespace
