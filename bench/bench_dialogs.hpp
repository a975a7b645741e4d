#pragma once
// What the open-dialog benchmarks share: a harness window with the icon decoder and an
// application in English that draws its open dialog, each frame 16 ms after the last with
// the interface fonts prepared first.

#include <memory>

#include "folium/ui/app.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "loom/ui/gui/harness.hpp"

namespace folium_bench {

struct DialogRig {
  loom_ui::gui::Harness h;
  std::unique_ptr<folium_ui::FoliumApp> app;
  double now = 0;

  explicit DialogRig(loom_ui::gui::Vec2 display) : h(display) {
    folium_ui::icons::install_decoder(h.ctx());
    app = folium_ui::FoliumApp::create();
    app->ctx = &h.ctx();
    app->prefs.language = "en";
  }

  void frame() {
    now += 0.016;
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now, [&](loom_ui::gui::Ui&) {
      folium_ui::i18n::set_current(folium_ui::i18n::Lang::from_pref(app->prefs.language));
      folium_ui::dialogs::show(*app, h.ctx());
    });
  }
};

}  // namespace folium_bench
