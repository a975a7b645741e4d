#pragma once
// The application's side of the document area (app/area_stages.cpp): what the area asks of
// the window beyond the narrow services, and the steps each family adds at its stages.

#include "app/over_app.hpp"
#include "folium/ui/canvas/document_area.hpp"

namespace folium_ui {

class AreaHost final : public canvas::AreaHost, OverApp {
 public:
  explicit AreaHost(FoliumApp& app) : OverApp(app) {}

  bool input_free() const override;
  canvas::QuickTool quick_tool() const override;
  bool page_box_focused(const loom_ui::gui::Context& ctx) const override;
  canvas::QuickTool quick_bar_tool() const override;
  widgets::Clipboard clipboard() const override;
  bool search_panel_shown() const override;
  std::optional<folium_annot::NewAnnotation> markup_comment(
      std::uint64_t page, const std::vector<canvas::Quad>& quads, std::uint8_t kind,
      std::string_view command) const override;
  void compose_on_selection(folium_engine::DocId doc, std::uint64_t page,
                            std::vector<canvas::Quad> quads, bool replace) const override;
};

// Installs every family's steps at the area's stages, in the order a frame runs them.
void install_area_stages(FoliumApp& app, canvas::AreaStages& stages);

// The application's one (app/app.cpp).
AreaHost& area_host_of(FoliumApp& app);

}  // namespace folium_ui
