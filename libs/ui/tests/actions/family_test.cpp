// The Action Wizard family built from fake services, without a window or an application:
// its commands open the wizard on their action, and Start asks for the files, then the
// folder, and runs the action there on the jobs service until its report is told.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_services.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "screen_names.hpp"

namespace {

using folium_ui::ActionWizard;
using namespace screen_test_names;
namespace pk = folium_ui::pickers;

TEST(ActionWizardFamily, CommandsOpenTheWizardOnTheirAction) {
  FakeServices s;
  folium_ui::services::Services services = s.all();
  ActionWizard wizard(services);
  wizard.wizard().editing = folium_ui::actions_ui::Editing{};
  EXPECT_TRUE(wizard.run_command("actions.optimize_scans"));
  EXPECT_EQ(s.dialog, DialogId{"ActionWizard"});
  EXPECT_EQ(wizard.wizard().selected, "Optimize Scanned Documents");
  // Opening drops an unfinished edit; the plain wizard keeps the choice it had.
  EXPECT_FALSE(wizard.wizard().editing);
  EXPECT_TRUE(wizard.run_command("actions.wizard"));
  EXPECT_EQ(wizard.wizard().selected, "Optimize Scanned Documents");
  EXPECT_FALSE(wizard.run_command("export.docx"));
}

TEST(ActionWizardFamily, StartAsksForTheFilesThenTheFolderAndRunsTheActionThere) {
  folium_testing::TempDir dir;
  const auto input = dir / "in.pdf";
  folium_testing::write_file(input, folium_testing::blank_pdf());
  const auto out = dir / "out";
  std::filesystem::create_directory(out);
  FakeServices s;
  folium_ui::services::Services services = s.all();
  ActionWizard wizard(services);
  using folium_engine::actions::Kind;
  wizard.actions() = {{"Title", "", {{Kind::SetTitle, "Quarterly"}}, false}};
  wizard.wizard().selected = "Title";
  wizard.start_selected();
  ASSERT_EQ(s.asked.size(), 1u);
  EXPECT_EQ(s.asked[0].kind, pk::AskKind::OpenFiles);
  EXPECT_EQ(s.asked[0].title, "Files for Title");
  ASSERT_TRUE(s.paths_answer);
  s.paths_answer({input.string()});
  ASSERT_EQ(s.asked.size(), 2u);
  EXPECT_EQ(s.asked[1].kind, pk::AskKind::PickFolder);
  ASSERT_TRUE(s.path_answer);
  s.path_answer(out.string());
  ASSERT_TRUE(wizard.running());
  // A second run waits for the first.
  wizard.run_into(wizard.all().front(), {}, out);
  EXPECT_EQ(s.notices.back(), "An action is already running");
  for (int i = 0; i < 4000 && wizard.running(); ++i) {
    wizard.poll();
    if (wizard.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(wizard.running());
  EXPECT_EQ(s.notices.back(), "Title: 1 file done");
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", (out / "in.pdf").string()}).exit_code, 0);
  const auto info = folium_testing::run_tool({"pdfinfo", (out / "in.pdf").string()});
  EXPECT_NE(info.out.find("Quarterly"), std::string::npos) << info.out;
}

}  // namespace
