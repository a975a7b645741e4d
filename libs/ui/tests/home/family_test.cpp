// The home family built from fake services, with no application: what its screen's clicks
// and its command ask of the services, and the recent files its settings read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_services.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/home/family.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/logo.hpp"
#include "screen_names.hpp"
#include "ui_harness.hpp"

namespace home_family_tests {

using folium_ui::HomeScreen;
using folium_ui::PinnedFolders;
using folium_ui::RecentFile;
using namespace screen_test_names;
using When = folium_ui::services::Documents::When;

struct Home {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  std::vector<RecentFile> recent;
  PinnedFolders pinned{services};
  HomeScreen home{services, recent, pinned};
  loom_ui::gui::Harness h{{1200, 1600}};
  double now = 1;

  Home() {
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    folium_ui::icons::install_decoder(h.ctx());
    folium_ui::widgets::install_logo(h.ctx());
    pinned.state.start = [](std::function<void()>) { return false; };
  }
  void draw() {
    for (int i = 0; i < 2; ++i) {
      now += 0.05;
      folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) { home.show(ui); });
    }
  }
  void click(std::string_view label) {
    folium_ui::testing::click_widget(h, Role::Button, label, [&] { draw(); });
  }
};

TEST(HomeFamily, TheScreensClicksReachOnlyTheServices) {
  Home s;
  s.recent = {{"a.pdf", "/srv/a.pdf", 1, 1024}};
  s.draw();
  // A recent file opens once the frame is drawn (a tab showing it comes to the front).
  s.click("a.pdf");
  EXPECT_EQ(s.fake.opened, (std::vector<FakeServices::Opened>{{"/srv/a.pdf", When::AfterFrame}}));
  // The cards: the XML viewer asks for its file, a tool tile chooses its group, the open
  // tile and Clear run their commands.
  s.click("Abrir XML\u2026");
  EXPECT_EQ(s.fake.xml_asked, 1);
  s.click("Organize pages");
  EXPECT_EQ(s.fake.tools, std::vector<std::string>{"organize"});
  s.click("Open file");
  s.click("Clear");
  EXPECT_EQ(s.fake.commands, (std::vector<std::string>{"file.open", "file.clear_recent"}));
  EXPECT_TRUE(s.fake.notices.empty());
}

TEST(HomeFamily, PinningAFolderAsksForItAndTells) {
  Home s;
  ASSERT_EQ(HomeScreen::entries().size(), 1u);
  EXPECT_EQ(HomeScreen::entries()[0].id, "file.pin_folder");
  (s.home.*HomeScreen::entries()[0].action)();
  ASSERT_EQ(s.fake.asked.size(), 1u);
  EXPECT_EQ(s.fake.asked[0].kind, folium_ui::pickers::AskKind::PickFolder);
  ASSERT_TRUE(s.fake.path_answer);
  s.fake.path_answer("/srv/scans/");
  EXPECT_EQ(s.pinned.state.folders, std::vector<std::string>{"/srv/scans"});
  s.fake.path_answer("/srv/scans");
  EXPECT_EQ(s.fake.notices, (std::vector<std::string>{"Pinned {folder} to Home",
                                                       "{folder} is already pinned to Home"}));
}

TEST(HomeFamily, ReadBackRecentFilesGoneFromDiskAreDropped) {
  Home s;
  s.fake.on_disk = {"/srv/kept.pdf"};
  s.home.restore_recent({{"gone.pdf", "/srv/gone.pdf", 1, 1}, {"kept.pdf", "/srv/kept.pdf", 2, 2}});
  ASSERT_EQ(s.recent.size(), 1u);
  EXPECT_EQ(s.recent[0].path, "/srv/kept.pdf");
  EXPECT_EQ(&s.home.recent(), &s.recent);
}

}  // namespace home_family_tests
