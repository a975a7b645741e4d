#pragma once
// The printing state: the printer listing and the print jobs under way, the printer-list
// hook start-up installs, and the export's options and progress, with the frame's stage
// that shows the export's progress without waiting (app/printing.cpp; printing itself is
// print/, exporting export/).

#include <memory>

#include "folium/ui/app/frame.hpp"
#include "folium/ui/export/export_ui.hpp"
#include "folium/ui/print/flow.hpp"

namespace loom_ui::gui {
class Context;
}  // namespace loom_ui::gui

namespace folium_ui {

class FoliumApp;

struct PrintingState {
  print_ui::PrintTasks tasks;
  // The system's printers (installed by the start-up); none offers only "Save as PDF".
  std::shared_ptr<const print_ui::PrinterSource> source;
  std::shared_ptr<ExportSlot> export_progress;
  // The Export dialog's options, kept until the program closes.
  export_ui::ExportOptions export_options;

  // Shows the export's progress while it runs and its last message when it ends.
  void show_export_progress(FoliumApp& app, loom_ui::gui::Context& c);
};

}  // namespace folium_ui
