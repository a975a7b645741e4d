#pragma once
// The right panel of a FoliumApp drawn in a harness the panel's width, for the tests of
// the inspector's tabs.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/shared/right_panel.hpp"
#include "ui_harness.hpp"

namespace folium_ui::panels {

// The application with `bytes` open as `name` and the right panel showing `panel`.
inline std::unique_ptr<FoliumApp> app_showing(RightPanel panel, std::string name,
                                              std::vector<std::uint8_t> bytes) {
  auto app = FoliumApp::create();
  EXPECT_TRUE(
      opener_of(*app).open_bytes_with_focus(std::move(name), std::nullopt, std::move(bytes), true));
  dock_of(*app).state().right = panel;
  return app;
}

struct PanelScreen {
  Harness h{{400, 900}};
  double now = 0;
  // Two frames, so that the fonts the first asked for exist in the second.
  void settle(FoliumApp& app) {
    for (int i = 0; i < 2; ++i) {
      now += 0.016;
      folium_ui::testing::frame(h, now, [&](Ui& ui) { right_panel(app, ui); });
    }
  }
  // The last frame's widgets of `role`, with `label` when one is given.
  std::vector<WidgetNode> all(Role role, std::optional<std::string_view> label = std::nullopt) {
    return folium_ui::testing::widgets_of(h, role, label);
  }
  void click(FoliumApp& app, const WidgetNode& n) {
    h.ctx().registry().queue({n.id, ActionKind::Click, {}});
    settle(app);
  }
};

}  // namespace folium_ui::panels
