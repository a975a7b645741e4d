#pragma once
// The whole application in a window without a display, in English and with animations
// off, drawn a frame at a time; its widgets are found and pressed through the registry.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

#include "folium/ui/app.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "ui_harness.hpp"

namespace folium_ui::testing {

struct AppWindow : ::testing::Test {
  Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;
  explicit AppWindow(loom_ui::gui::Vec2 size = {1280, 720}) : h(size) {
    app->prefs.language = "en";
    h.ctx().with_styles([](loom_ui::gui::UiStyle& a, loom_ui::gui::UiStyle& b) {
      a.animation_time = b.animation_time = 0;
    });
  }
  // The application sets the interface language: English again for the tests after.
  ~AppWindow() override { i18n::set_current(i18n::Lang::english()); }
  // One frame of the whole window.
  virtual void draw() {
    frame(h, now, [&](Ui& ui) {
      app->logic(ui.ctx());
      app->ui(ui.ctx());
    });
    now += 0.016;
  }
  std::optional<loom_ui::gui::WidgetNode> find(loom_ui::gui::Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  // Presses the widget and draws twice: the frame that takes the press, then its effect.
  void click(loom_ui::gui::Role role, std::string_view label) {
    folium_ui::testing::click_widget(h, role, label, [&] {
      draw();
      draw();
    });
  }
};

}  // namespace folium_ui::testing
