// The measuring tool choice, the end of a drawn measurement, the "measure." commands and
// the CSV export of a document's measurements.

#include <array>
#include <cmath>
#include <memory>
#include <string_view>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/measure/family.hpp"
#include "folium/ui/measure/measure_ui.hpp"

namespace folium_ui::measure_ui {

namespace {

// The order must match the numeric values of Tool: from_name turns an index into a value and
// name() turns a value back into an index.
constexpr std::string_view kNames[] = {"distance", "perimeter", "area", "calibrate"};

}  // namespace

std::optional<Tool> Tool::from_name(std::string_view name) {
  for (std::uint8_t i = 0; i < 4; ++i)
    if (kNames[i] == name) return Tool{static_cast<Value>(i)};
  return std::nullopt;
}

// A value out of range reads as "distance", in line with the default branch of kind().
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

// A page point is 1/72 inch, so each factor is the unit's length per point: 72 points give 1 in,
// 25.4 mm or 2.54 cm. Rows are picked by the unit's numeric value, so their order must follow that
// enum; anything beyond the fourth falls back to inches.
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

// Only the drawing in progress is dropped. The message, the label and page_distance survive, and
// finish relies on this when it stores a calibration distance just before cancelling.
void MeasureView::cancel() {
  points.clear();
  page.reset();
  reading.reset();
  scale.reset();
}

// Calibration leaves a distance in the view and creates no edit; the other tools place an
// AddMeasurement edit in slot. The drawing is cleared once it is used, but too few points or a
// missing scale leaves it in place so it can be continued.
void finish(MeasureView& view, std::optional<folium_engine::Edit>& slot,
            const folium_engine::Document& doc, std::size_t page, Tool tool,
            const std::string& author) {
  if (tool.value == Tool::Calibrate) {
    if (view.points.size() == 2) {
      const folium_engine::Document::Points user(view.points.begin(), view.points.end());
      // The length is taken between the points as mapped to the view: (0,0) and (3,4) give 5. If
      // the mapping fails, or the length is zero or not finite, page_distance keeps its previous
      // value.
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
  // An area needs three corners to enclose anything; a distance or perimeter needs just two
  // points.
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

}  // namespace folium_ui::measure_ui

namespace folium_ui {

// One table serves both run and register_commands, so a command added here is registered and
// dispatched alike. It is static, which keeps the returned span valid after the call.
std::span<const Measuring::Entry> Measuring::entries() {
  static constexpr std::array<Entry, 7> kTable{{
      {{"measure.distance", when::Annotate, "Measure distance", "ruler"}, &Measuring::distance},
      {{"measure.perimeter", when::Annotate, "Measure perimeter", "ruler"}, &Measuring::perimeter},
      {{"measure.area", when::Annotate, "Measure area", "ruler"}, &Measuring::area},
      {{"measure.scale", when::Annotate, "Set measurement scale", "ruler"}, &Measuring::show_tools},
      {{"measure.info", when::Document, "Measurement information", "ruler"},
       &Measuring::show_tools},
      {{"measure.snap", when::Document, "Measurement snapping", "ruler"}, &Measuring::show_tools},
      {{"measure.export", when::Document, "Export measurements as CSV", "file-output"},
       &Measuring::export_command},
  }};
  return kTable;
}

bool Measuring::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view);
}

// The view parameter is unused; it is there so that the handlers share the signature the table
// stores. They act on the active document, which start looks up.
void Measuring::distance(canvas::DocView*) { start(measure_ui::Tool{measure_ui::Tool::Distance}); }
void Measuring::perimeter(canvas::DocView*) { start(measure_ui::Tool{measure_ui::Tool::Perimeter}); }
void Measuring::area(canvas::DocView*) { start(measure_ui::Tool{measure_ui::Tool::Area}); }
void Measuring::show_tools(canvas::DocView*) { start(std::nullopt); }

void Measuring::export_command(canvas::DocView*) {
  start(std::nullopt);
  export_csv();
}

// The armed quick tool is the only record of the choice. choose writes the tool's name into sub
// and this reads it back, giving nothing for another kind of tool or an unknown name.
std::optional<measure_ui::Tool> Measuring::active_tool() const {
  const canvas::QuickTool* tool = workspace_.armed();
  if (tool == nullptr || !tool->is(canvas::QuickTool::Kind::Measure)) return std::nullopt;
  return measure_ui::Tool::from_name(tool->sub);
}

void Measuring::choose(measure_ui::Tool tool) {
  canvas::QuickTool armed;
  armed.kind = canvas::QuickTool::Kind::Measure;
  armed.sub = std::string(tool.name());
  workspace_.arm(armed);
}

// The panel opens even without a document. Given a tool and an active document, points left from
// an earlier drawing are cleared before the new tool is armed, so they cannot end up in its
// measurement; without a tool, nothing is cleared or armed here.
void Measuring::start(std::optional<measure_ui::Tool> tool) {
  workspace_.select_tool("measure");
  workspace_.show_left_dock();
  const auto id = documents_.active();
  if (!id || !tool) return;
  tools_[*id].cancel();
  choose(*tool);
}

void Measuring::export_csv() {
  const auto id = documents_.active();
  if (!id) return;
  const folium_engine::Document* doc = documents_.document(*id);
  if (doc == nullptr) {
    notices_.notify_error(folium_engine::EditError::no_such_document());
    return;
  }
  auto listing = doc->measurements();
  if (!listing) {
    notices_.notify_error(listing.error());
    return;
  }
  // The CSV is built before the dialog opens, so the file holds the measurements as they were when
  // the export began. Shared ownership keeps the text alive for the callback, which may run after
  // this function has returned; it also uses this object, which must still exist then.
  auto text = std::make_shared<const std::string>(folium_measure::csv(listing->measurements));
  // Unsupported measurements do not stop the export; the user is told how many are missing from
  // the file.
  if (!listing->unsupported.empty())
    notices_.notify("{n} measurements use an unsupported format and are left out.",
                    {{"n", std::to_string(listing->unsupported.size())}});
  pickers::DialogRequest request;
  request.title = std::string(i18n::t("Export measurements as CSV"));
  request.file_name = "measurements.csv";
  request.filters = {{std::string(i18n::t("CSV")), {"csv"}}};
  (void)dialogs_.ask_path(pickers::AskKind::SaveFile, request, [this, text](std::string path) {
    // Written where the picker pointed, byte for byte: a name the system spells in
    // another encoding is still the file the user chose.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
    if (auto written = editing::write_atomically(path, {bytes, text->size()}); !written)
      notices_.notify("Could not save: {e}", {{"e", i18n::describe(written.error())}});
    else
      notices_.notify("Saved measurements.");
  });
}

void Measuring::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui
