// The export's part of the frame: its progress, taken when it is there and never waited
// for.

#include "folium/ui/app/printing.hpp"

#include <mutex>

#include "folium/ui/app.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

namespace {

// The export's progress notice is refreshed this often while nothing else repaints.
constexpr double kExportProgressRepaintSeconds = 0.2;

}  // namespace

void PrintingState::show_export_progress(FoliumApp& app, loom_ui::gui::Context& c) {
  const std::shared_ptr<ExportSlot> slot = export_progress;
  if (!slot) return;
  bool ended = false;
  {
    std::lock_guard lock(slot->lock);
    if (slot->value) {
      if (slot->value->final_message) {
        // The worker wrote it in the interface language it started in.
        app.notify(i18n::Text::already_translated(*slot->value->final_message));
        ended = true;
      } else if (slot->value->total >= 2) {
        app.notify("Exporting… {d} of {t}", {{"d", std::to_string(slot->value->done)},
                                             {"t", std::to_string(slot->value->total)}});
      }
    }
  }
  if (ended) export_progress.reset();
  c.request_repaint_after(kExportProgressRepaintSeconds);
}

}  // namespace folium_ui
