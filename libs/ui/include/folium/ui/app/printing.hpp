#pragma once
// The printing state: the printer list asked of the system and the one it gave, the chosen
// printer, the print tasks under way and the export's progress, and the frame's stages that
// take their answers without waiting (app/printing.cpp).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/ui/app/frame.hpp"

namespace loom_ui::gui {
class Context;
}  // namespace loom_ui::gui

namespace folium_ui {

class FoliumApp;

struct PrintingState {
  // The pending printer list, the list, the chosen printer and the tasks.
  std::shared_ptr<Mailbox<std::vector<Printer>>> request;
  std::vector<Printer> printers;
  std::optional<std::string> chosen;
  bool loading = false;
  bool chosen_by_user = false;
  std::vector<PrintTask> tasks;
  std::shared_ptr<ExportSlot> export_progress;
  // The system's printer names (installed by the start-up).
  std::function<std::vector<std::string>()> source;

  // Takes the printer list once it has arrived (the last list stays when the request
  // ended without one) and chooses the printer again unless the user chose one.
  void take_printer_list();
  // Takes the print tasks that ended, in order, and tells the user how each went.
  void report_finished_tasks(FoliumApp& app);
  // Shows the export's progress while it runs and its last message when it ends.
  void show_export_progress(FoliumApp& app, loom_ui::gui::Context& c);
};

}  // namespace folium_ui
