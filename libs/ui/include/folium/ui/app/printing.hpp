#pragma once
// The export's state: its options and progress, with the frame's stage that shows the
// export's progress without waiting (app/printing.cpp; exporting itself is export/, and
// printing is the printing family's, print/family.hpp).

#include <memory>

#include "folium/ui/app/frame.hpp"
#include "folium/ui/export/export_ui.hpp"

namespace loom_ui::gui {
class Context;
}  // namespace loom_ui::gui

namespace folium_ui {

class FoliumApp;

struct PrintingState {
  std::shared_ptr<ExportSlot> export_progress;
  // The Export dialog's options, kept until the program closes.
  export_ui::ExportOptions export_options;

  // Shows the export's progress while it runs and its last message when it ends.
  void show_export_progress(FoliumApp& app, loom_ui::gui::Context& c);
};

}  // namespace folium_ui
