// The home screen drawn without a window: the header in every language, the Recent
// block's rows, removal, "Clear" and the hint, and a click on a recent file that is open
// already or gone, read through the widget registry.

#include "folium/ui/home/home.hpp"

#include <gtest/gtest.h>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/dialogs/logo.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "ui_harness.hpp"

namespace folium_ui::home {
namespace {

using loom_ui::gui::ActionKind;
using loom_ui::gui::Role;

constexpr std::string_view kSubtitle = "Visualizador e editor profissional de PDF e XML \u2014 Tessaly.";

struct Screen {
  mutable loom_ui::gui::Harness h{{1200, 1600}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;
  explicit Screen(std::string_view language = "en") {
    i18n::set_current(i18n::Lang::from_pref(language));
    icons::install_decoder(h.ctx());
    widgets::install_logo(h.ctx());
    app->ctx = &h.ctx();
    app->pinned_folders.start = [](std::function<void()>) { return false; };
  }
  ~Screen() { i18n::set_current(i18n::Lang::english()); }
  void draw() {
    for (int i = 0; i < 2; ++i) {
      now += 0.05;
      testing::frame(h, now, [&](loom_ui::gui::Ui& ui) { show(ui, *app); });
    }
  }
  bool has(Role role, std::string_view label) const {
    return h.ctx().registry().find(role, label).has_value();
  }
  void click(Role role, std::string_view label) {
    const auto node = h.ctx().registry().find(role, label);
    ASSERT_TRUE(node) << label;
    h.ctx().registry().queue({node->id, ActionKind::Click, {}});
    draw();
  }
};

TEST(HomeScreen, TheHeaderIsTheSameInEveryLanguage) {
  for (const auto& lang : i18n::LANGUAGES) {
    Screen s(lang.code);
    s.draw();
    EXPECT_TRUE(s.has(Role::Label, "Quire")) << lang.code;
    EXPECT_TRUE(s.has(Role::Label, kSubtitle)) << lang.code;
  }
}

TEST(HomeScreen, AnEmptyRecentListShowsTheHintAndNoClear) {
  Screen s;
  s.draw();
  EXPECT_TRUE(s.has(Role::Label, "Recent"));
  EXPECT_FALSE(s.has(Role::Button, "Clear"));
  EXPECT_TRUE(s.has(Role::Label, "Files you open in Folium appear here. Drop a PDF anywhere to open it."));
  EXPECT_TRUE(s.has(Role::Label, "Folium works offline. No telemetry, no account, and no cloud "
                                 "processing unless you add a provider."));
  EXPECT_TRUE(s.has(Role::Label, "Folders"));
}

TEST(HomeScreen, RecentRowsRemoveAndClear) {
  Screen s;
  s.app->recent = {{"a.pdf", "/srv/a.pdf", 1, 1024}, {"b.pdf", "/srv/b.pdf", 0, 1048576},
                   {"a copy", "/srv/a.pdf", 3, 10}};
  s.draw();
  EXPECT_TRUE(s.has(Role::Button, "Clear"));
  EXPECT_TRUE(s.has(Role::Button, "b.pdf"));
  // Two records of one path go together.
  s.click(Role::Button, "Remove a.pdf from Recent");
  ASSERT_EQ(s.app->recent.size(), 1u);
  EXPECT_EQ(s.app->recent[0].path, "/srv/b.pdf");
  s.click(Role::Button, "Clear");
  EXPECT_TRUE(s.app->recent.empty());
}

TEST(HomeScreen, ARecentFileOpenOrGone) {
  Screen s;
  ASSERT_TRUE(s.app->open_bytes_with_focus("open.pdf", "/srv/open.pdf",
                                           folium_testing::blank_pdf_bytes(1), true));
  s.app->active_tab.reset();
  s.app->recent = {{"open.pdf", "/srv/open.pdf", 1, 100}, {"gone.pdf", "/srv/no-such/gone.pdf", 2, 100}};
  s.draw();
  s.click(Role::Button, "open.pdf");
  EXPECT_EQ(s.app->active_tab, 0u);
  EXPECT_EQ(s.app->doc_views.size(), 1u);
  // A file that has gone: the opening says so and the row stays.
  s.app->active_tab.reset();
  s.app->notification.reset();
  s.draw();
  s.click(Role::Button, "gone.pdf");
  EXPECT_EQ(s.app->doc_views.size(), 1u);
  ASSERT_TRUE(s.app->notification.has_value());
  EXPECT_NE(s.app->notification->find("Couldn't read gone.pdf"), std::string::npos) << *s.app->notification;
  EXPECT_EQ(s.app->recent.size(), 2u);
}

}  // namespace
}  // namespace folium_ui::home
