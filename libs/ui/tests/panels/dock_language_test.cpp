// Which language the dock's tab titles speak in a whole window: the language setting of
// this frame, whether it came from the settings, an option or a change while running. A
// window with no language chosen, or "auto", speaks Brazilian Portuguese.

#include <gtest/gtest.h>

#include "folium/ui/app.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/icons.hpp"
#include "ui_harness.hpp"

namespace folium_ui {
namespace {

struct DockLanguage : ::testing::Test {
  Harness h{{1280, 720}};
  double now = 1;
  DockLanguage() { icons::install_decoder(h.ctx()); }
  ~DockLanguage() override { i18n::set_current(i18n::Lang::english()); }
  void draw(FoliumApp& app) {
    for (int i = 0; i < 2; ++i) {
      theme::prepare_fonts(h.ctx(), 1.0f);
      h.frame(now, [&](loom_ui::gui::Ui& ui) {
        app.logic(ui.ctx());
        app.ui(ui.ctx());
      });
      now += 0.016;
    }
  }
  bool tab(std::string_view label) { return h.ctx().registry().find(Role::Tab, label).has_value(); }
};

TEST_F(DockLanguage, TheToolsTabFollowsTheLanguageSettingOfEveryFrame) {
  struct Case {
    std::string_view settings;
    std::string_view language;
    std::string_view title;
  };
  for (const Case& c :
       {Case{"{}", "pt-br", "Ferramentas"}, Case{R"({"language": "auto"})", "pt-br", "Ferramentas"},
        Case{R"({"language": "EN"})", "en", "Tools"},
        Case{R"({"language": "de"})", "de", "Werkzeuge"}}) {
    SCOPED_TRACE(std::string(c.settings));
    auto app = FoliumApp::create();
    app->restore(c.settings);
    EXPECT_EQ(app->prefs.language, c.language);
    draw(*app);
    EXPECT_TRUE(tab(c.title));
  }

  // An option while running, then a change back: the next frame's title follows.
  auto app = FoliumApp::create();
  draw(*app);
  EXPECT_TRUE(tab("Ferramentas"));
  EXPECT_TRUE(options::set_option(*app, "language", "en"));
  draw(*app);
  EXPECT_TRUE(tab("Tools"));
  EXPECT_FALSE(tab("Ferramentas"));
  app->prefs.language = "pt-br";
  draw(*app);
  EXPECT_TRUE(tab("Ferramentas"));
}

}  // namespace
}  // namespace folium_ui
