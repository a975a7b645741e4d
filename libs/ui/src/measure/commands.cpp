// The measuring tool choice, the end of a drawn measurement, the "measure." commands and
// the CSV export of a document's measurements.

#include <cmath>
#include <memory>
#include <string_view>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/documents/atomic_write.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/measure/measure_ui.hpp"

namespace folium_ui {

void register_measure_commands(CommandRegistry& r) {
  for (std::string_view id : {"measure.distance", "measure.perimeter", "measure.area",
                              "measure.scale", "measure.info", "measure.snap", "measure.export"})
    r.add(id, [id](FoliumApp& app, canvas::DocView*) { measure_ui::command(app, id); });
}

}  // namespace folium_ui

namespace folium_ui::measure_ui {

namespace {

constexpr std::string_view kNames[] = {"distance", "perimeter", "area", "calibrate"};

}  // namespace

std::optional<Tool> Tool::from_name(std::string_view name) {
  for (std::uint8_t i = 0; i < 4; ++i)
    if (kNames[i] == name) return Tool{static_cast<Value>(i)};
  return std::nullopt;
}

std::string_view Tool::name() const { return kNames[value < 4 ? value : 0]; }

folium_measure::MeasureKind Tool::kind() const {
  switch (value) {
    case Perimeter:
      return folium_measure::MeasureKind::Perimeter;
    case Area:
      return folium_measure::MeasureKind::Area;
    default:
      return folium_measure::MeasureKind::Distance;
  }
}

folium_measure::Scale default_scale(units::Unit unit) {
  struct Row {
    double per_point;
    const char* label;
  };
  static constexpr Row kRows[] = {
      {1.0 / 72.0, "in"}, {25.4 / 72.0, "mm"}, {2.54 / 72.0, "cm"}, {1.0, "pt"}};
  const Row& row = kRows[static_cast<std::uint8_t>(unit) < 4 ? static_cast<std::uint8_t>(unit) : 0];
  // The four rows are valid scales; the plain default stands in should one ever not be.
  return folium_measure::Scale::make(row.per_point, row.label, 2).value_or(folium_measure::Scale{});
}

void MeasureView::cancel() {
  points.clear();
  page.reset();
  reading.reset();
  scale.reset();
}

void finish(MeasureView& view, std::optional<folium_engine::Edit>& slot,
            const folium_engine::Document& doc, std::size_t page, Tool tool,
            const std::string& author) {
  if (tool.value == Tool::Calibrate) {
    if (view.points.size() == 2) {
      const folium_engine::QueryFeatures::Points user(view.points.begin(), view.points.end());
      if (auto shown = doc.measurement_to_view(page, user); shown && shown->size() == 2) {
        const auto& a = (*shown)[0];
        const auto& b = (*shown)[1];
        const double d = std::hypot(b[0] - a[0], b[1] - a[1]);
        if (std::isfinite(d) && d > 0) view.page_distance = d;
      }
    }
    view.cancel();
    return;
  }
  const std::size_t needed = tool.value == Tool::Area ? 3 : 2;
  if (view.points.size() < needed) {
    view.message = i18n::fmt(i18n::t("This measurement needs at least {n} points."),
                             {{"n", std::to_string(needed)}});
    return;
  }
  if (!view.scale) return;
  folium_measure::NewMeasurement m;
  m.points = view.points;
  m.scale = *view.scale;
  m.label = view.label;
  m.author = author;
  m.page_index = page;
  m.kind = tool.kind();
  slot = folium_engine::Edit{folium_engine::Edit::AddMeasurement{std::move(m)}};
  view.cancel();
}

std::optional<Tool> active_tool(const FoliumApp& app) {
  const canvas::QuickTool tool = canvas::quick_tool_of(app);
  if (!tool.is(canvas::QuickTool::Kind::Measure)) return std::nullopt;
  return Tool::from_name(tool.sub);
}

void choose(FoliumApp& app, Tool tool) {
  canvas::choose_select(app);
  app.quick_tool.kind = canvas::QuickTool::Kind::Measure;
  app.quick_tool.sub = std::string(tool.name());
  app.pointer.tool = PointerTool::Other;
}

void command(FoliumApp& app, std::string_view id) {
  modes::select_tool(app, "measure");
  app.docking_left_open = true;
  const auto tab = app.active_document();
  if (tab && *tab < app.tabs.size() && id.starts_with("measure.")) {
    if (const auto tool = Tool::from_name(id.substr(8))) {
      measure_tools_of(app, app.tabs[*tab]->view.doc).cancel();
      choose(app, *tool);
    }
  }
  if (id == "measure.export") export_csv(app);
}

void export_csv(FoliumApp& app) {
  const auto tab = app.active_document();
  if (!tab || *tab >= app.tabs.size()) return;
  const folium_engine::Document* doc = app.session.get(app.tabs[*tab]->view.doc);
  if (doc == nullptr) {
    app.notify_error(folium_engine::EditError::no_such_document());
    return;
  }
  auto listing = doc->measurements(app.session.queries);
  if (!listing) {
    app.notify_error(folium_engine::EditError::failed(
        folium_engine::Reason::passed(std::move(listing.error()))));
    return;
  }
  auto text = std::make_shared<const std::string>(folium_measure::csv(listing->measurements));
  if (!listing->unsupported.empty())
    app.notify("{n} measurements use an unsupported format and are left out.",
               {{"n", std::to_string(listing->unsupported.size())}});
  FileDialogRequest request;
  request.title = std::string(i18n::t("Export measurements as CSV"));
  request.file_name = "measurements.csv";
  request.filters = {{std::string(i18n::t("CSV")), {"csv"}}};
  (void)app.file_dialogs->ask_one(
      pickers::AskKind::SaveFile, request, std::nullopt, [text](FoliumApp& app, std::string path) {
        // Written where the picker pointed, byte for byte: a name the system spells in
        // another encoding is still the file the user chose.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
        if (auto written = editing::write_atomically(path, {bytes, text->size()});
            !written)
          app.notify("Could not save: {e}", {{"e", written.error().text}});
        else
          app.notify("Saved measurements.");
      });
}

}  // namespace folium_ui::measure_ui
