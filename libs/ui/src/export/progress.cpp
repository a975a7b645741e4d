// The export's part of the frame: its progress, taken when it is there and never waited
// for.

#include <mutex>
#include <string>

#include "folium/ui/export/family.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

namespace {

// The export's progress notice is refreshed this often while nothing else repaints.
constexpr double kExportProgressRepaintSeconds = 0.2;

}  // namespace

void ExportFamily::show_progress(loom_ui::gui::Context& c) {
  const std::shared_ptr<ExportSlot> slot = progress_;
  if (!slot) return;
  bool ended = false;
  {
    std::lock_guard lock(slot->lock);
    if (slot->value) {
      if (slot->value->final_message) {
        // The worker wrote it in the interface language it started in.
        notices_.notify(i18n::Text::already_translated(*slot->value->final_message));
        ended = true;
      } else if (slot->value->total >= 2) {
        notices_.notify("Exporting… {d} of {t}", {{"d", std::to_string(slot->value->done)},
                                                  {"t", std::to_string(slot->value->total)}});
      }
    }
  }
  if (ended) progress_.reset();
  c.request_repaint_after(kExportProgressRepaintSeconds);
}

}  // namespace folium_ui
