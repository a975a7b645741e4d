// The printing family built from the fake services alone, without a window or an
// application: its command opens the Print dialog on the active document, the printer
// listing runs as a job a later poll takes in, and printing without a printer saves the
// print-ready PDF where the save dialog answered.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../fake_services.hpp"
#include "../held_jobs.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app/preferences.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/print/family.hpp"

namespace {

using namespace folium_ui;
using folium_engine::DocId;

// Runs the printing family against fake services and a draft store, taking it from command to
// dialog, printer listing and saved copy. Opening the dialog fills a draft in the shared store and
// starts the listing as a job, whose result reaches the draft in a later poll. Printing without a
// printer first asks for a path, and the file is written when the test calls the stored answer.
struct PrintFamilyAlone : ::testing::Test {
  fakes::FakeServices fake;
  // Members are initialised in the order they are declared, so the fake must stand before the
  // services taken from it, and both services and store before the family.
  services::Services services = fake.all();
  dialogs::DraftStore drafts;
  PrintFamily printing{services, drafts};
};

TEST_F(PrintFamilyAlone, ItsCommandOpensTheDialogOnTheActiveDocumentOnly) {
  ASSERT_FALSE(PrintFamily::entries().empty());
  // False means the id is not this family's. A known command returns true even when it has nothing
  // to open, as the next two checks show.
  EXPECT_FALSE(printing.run("print.nothing"));

  EXPECT_TRUE(printing.run("print.dialog"));
  EXPECT_FALSE(fake.dialog) << "no document, no dialog";

  ASSERT_TRUE(fake.open_shown(3, 2));
  fake.prefs.units = units::Unit::Millimetres;
  EXPECT_TRUE(printing.run("print.dialog"));
  EXPECT_EQ(fake.dialog, DialogId{"Print"});
  EXPECT_EQ(printing.draft().current_page, 2u);
  EXPECT_EQ(printing.draft().units, units::Unit::Millimetres);
  // Compares addresses, so a draft that was merely an equal copy of the stored one would fail.
  EXPECT_EQ(&printing.draft(), drafts.get<print_ui::PrintDraft>(DialogId{"Print"}))
      << "the draft is the dialog's, kept in the dialogs' store";
}

TEST_F(PrintFamilyAlone, TheListingIsAJobALaterPollTakesIn) {
  // Must exist before open(), which starts the listing, so that the job waits until run_all().
  folium_ui::testing::HeldJobs held(fake.jobs_);
  ASSERT_TRUE(fake.open_shown(1, 0));
  // Set before open() so that the listing uses these two printers.
  printing.set_source(std::make_shared<const print_ui::PrinterSource>(
      [] { return std::vector<loom_print::Printer>{{"Lab", false, {}}, {"Office", true, {}}}; }));
  printing.open();
  EXPECT_TRUE(printing.draft().printers_loading);
  printing.poll();
  EXPECT_TRUE(printing.draft().printers_loading) << "the poll does not wait for the job";
  held.run_all();
  printing.poll();
  EXPECT_FALSE(printing.draft().printers_loading);
  EXPECT_EQ(printing.draft().printers.size(), 2u);
  EXPECT_EQ(printing.draft().printer, "Office") << "the default printer is chosen";
}

TEST_F(PrintFamilyAlone, PrintingWithoutAPrinterSavesThePrintReadyCopyWhereTheUserSaid) {
  ASSERT_TRUE(fake.open_shown(2, 0));
  printing.open();
  // A chosen printer would not lead to the save path tested here, so the test stops if there is
  // one.
  ASSERT_FALSE(printing.draft().printer);
  ASSERT_TRUE(printing.print_now());
  EXPECT_EQ(fake.commits, 1) << "typing in a field goes in before the copy is made";
  ASSERT_TRUE(fake.path_answer);
  ASSERT_EQ(fake.asked.size(), 1u);
  EXPECT_EQ(fake.asked[0].kind, pickers::AskKind::SaveFile);
  EXPECT_EQ(fake.asked[0].file_name, print_ui::print_file_name("Report.pdf"));

  const std::filesystem::path dir = ::testing::TempDir();
  const std::string path = (dir / "print-family-copy.pdf").string();
  // Plays the user's answer to the save dialog. The copy is written within this call, so no poll
  // is needed before the checks.
  fake.path_answer(path);
  ASSERT_FALSE(fake.notices.empty());
  // The fake records the message with its placeholder unfilled, so the text holds {path} and not
  // the real path.
  EXPECT_EQ(fake.notices.back(), "Saved the print-ready PDF to {path}");
  std::ifstream in(path, std::ios::binary);
  const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(saved.starts_with("%PDF-"));
  std::filesystem::remove(path);

  // A place that cannot be written is told, and nothing is left there.
  fake.path_answer((dir / "no-such-folder" / "copy.pdf").string());
  EXPECT_EQ(fake.notices.back(), "Could not save: {e}");
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

}  // namespace
