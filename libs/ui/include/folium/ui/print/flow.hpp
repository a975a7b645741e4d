#pragma once
// Printing from the application: opening the Print dialog with a fresh draft, turning the
// confirmed dialog into a print-ready PDF that goes to a printer on a job or to a file, and
// the frame's poll that takes the printer list and the jobs' answers without waiting. The
// jobs run on the application's jobs service, which stops and joins them at exit; an
// answer nobody takes any more goes with its result.

#include <cstdint>
#include <expected>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "folium/engine/jobs.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/print/draft.hpp"

namespace folium_ui {
class FoliumApp;
namespace updates {
class Waker;
}  // namespace updates
}  // namespace folium_ui

namespace folium_ui::print_ui {

// The printers a job lists; a listing that fails ends the job without a value.
using PrinterList = folium_engine::jobs::Result<std::vector<loom_print::Printer>>;

// The driver options of one printer, or why they could not be read.
using DriverOptions = std::expected<std::vector<loom_print::PrinterOption>, std::string>;
struct OptionsRequest {
  std::string printer;
  folium_engine::jobs::Result<DriverOptions> answer;
};

// The printer listing under way, the jobs sent and not yet reported, and the driver
// options being read for the properties panel.
struct PrintTasks {
  PrinterList printer_list;
  std::vector<PrintTask> jobs;
  std::optional<OptionsRequest> options;
};

// Opens the Print dialog for the active document (nothing without one).
void open_print(FoliumApp& app);
// Prints or saves what the dialog shows; true when the dialog may close.
bool print_now(FoliumApp& app);
// Asks where to save the print-ready PDF and writes it there; true when the dialog may close.
bool save_print_pdf(FoliumApp& app, std::string_view document_name, std::vector<std::uint8_t> pdf);
// The frame's stage: the printer list and the finished jobs, in order.
void poll_print(FoliumApp& app);

// Reads the driver options of `printer` on a worker; the panel opens when they arrive.
void request_driver_options(FoliumApp& app, const std::string& printer);

// The jobs' bodies: the printers `source` lists (a listing that throws gives none), and
// what the spooler answers when `pdf` goes to the printer as `job`.
std::vector<loom_print::Printer> list_printers(const PrinterSource& source);
PrintResult send_to_printer(const std::vector<std::uint8_t>& pdf, loom_print::Job job);

// The application's Print draft (made with the application, kept for the whole run).
PrintDraft& draft_of(FoliumApp& app);

}  // namespace folium_ui::print_ui
