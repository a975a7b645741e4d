#pragma once
// The printing state: the printer list asked of the system and the one it gave, the chosen
// printer, the print tasks under way and the export's progress. The frame's background
// stage takes their answers (app/frame_logic.cpp).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/ui/app/frame.hpp"

namespace folium_ui {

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
};

}  // namespace folium_ui
