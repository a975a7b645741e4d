#pragma once
// The combine tab open and shown over the application, drawn a few frames at a time in a
// 1400 × 900 harness, in English and with the icons decoded; its files shown as the list or
// as the grid. Its widgets are found through the registry.

#include <memory>
#include <optional>
#include <string_view>

#include "folium/ui/app.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/icons.hpp"
#include "ui_harness.hpp"

namespace folium_ui::testing {

struct CombineScreen {
  mutable loom_ui::gui::Harness h{{1400, 900}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;

  explicit CombineScreen(bool list_view) {
    i18n::set_current(i18n::Lang::english());
    icons::install_decoder(h.ctx());
    app->ctx = &h.ctx();
    combine_of(*app).tab.open = combine_of(*app).tab.showing = true;
    combine_of(*app).view = list_view;
  }
  void draw(int frames = 2) {
    for (int i = 0; i < frames; ++i) {
      now += 0.05;
      frame(h, now, [&](loom_ui::gui::Ui& ui) { combine_of(*app).page(ui); });
    }
  }
  std::optional<loom_ui::gui::WidgetNode> node(loom_ui::gui::Role role,
                                               std::string_view label) const {
    return h.ctx().registry().find(role, label);
  }
};

}  // namespace folium_ui::testing
