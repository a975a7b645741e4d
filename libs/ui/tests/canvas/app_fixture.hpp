#pragma once
// The whole application in English with one blank letter-size page open, driven a frame
// at a time through the headless harness.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "ui_harness.hpp"

namespace folium_ui::testing {

// The screen point of user point (x, y) on the first page `view` laid out, a letter-size one.
inline loom_ui::gui::Vec2 letter_page_point(const canvas::DocView& view, double x, double y) {
  const auto& xf = view.drawn.page_xforms.at(0).second;
  return {xf.rect.x0 + static_cast<float>(x / 612) * xf.rect.width(),
          xf.rect.y0 + static_cast<float>((792 - y) / 792) * xf.rect.height()};
}

struct BlankPageApp {
  // The application sets the interface language: English again for the tests after.
  struct English {
    ~English() { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  } english;
  Harness h{{1200, 900}};
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  double now = 0;

  BlankPageApp() : BlankPageApp("a.pdf", folium_testing::blank_pdf_bytes()) {}
  // The same application with the document `bytes` open under `name` instead.
  BlankPageApp(const std::string& name, std::vector<std::uint8_t> bytes) {
    app->prefs.language = "en";
    EXPECT_TRUE(opener_of(*app).open_bytes_with_focus(name, std::nullopt, std::move(bytes), true));
  }

  // The blank page's tab view and its document.
  canvas::DocView& view() { return app->tabs[0]->view; }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }

  void frame() {
    folium_ui::testing::frame(h, now += 0.016, [&](loom_ui::gui::Ui& ui) {
      app->logic(ui.ctx());
      app->ui(ui.ctx());
    });
  }

  // Frames until the view has laid its page out (a few at the most); false when it never did.
  bool page_drawn() {
    for (int i = 0; i < 5 && view().drawn.page_rects.empty(); ++i) frame();
    return !view().drawn.page_rects.empty();
  }

  // A drag along `along` (see drag_over_frames) through the whole application.
  void drag(const std::function<loom_ui::gui::Vec2(float)>& along, int steps = 4) {
    drag_over_frames(h, along, [&] { frame(); }, steps);
  }
};

}  // namespace folium_ui::testing
