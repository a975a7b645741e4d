#pragma once
// What printing runs on the jobs service: the printer listing, the driver options read for
// the properties panel and the print jobs sent, and the bodies of those jobs. The printing
// family (print/family.hpp) starts them and takes their answers in without waiting.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/jobs.hpp"
#include "folium/print/error.hpp"
#include "folium/ui/print/draft.hpp"

namespace folium_ui {

// A print task's one result: the printer's message, or why it was not printed.
// The sheets a print job spooled, or why it failed.
using PrintResult = std::expected<std::size_t, folium_print::PrintError>;
struct PrintTask {
  std::string printer;
  folium_engine::jobs::Result<PrintResult> job;
};

}  // namespace folium_ui

namespace folium_ui::print_ui {

// The printers a job lists; a listing that fails ends the job without a value.
using PrinterList = folium_engine::jobs::Result<std::vector<loom_print::Printer>>;

// The driver options of one printer, or why they could not be read.
using DriverOptions = std::expected<std::vector<loom_print::PrinterOption>, folium_print::PrintError>;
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

// The jobs' bodies: the printers `source` lists (a listing that throws gives none), and
// what the spooler answers when `pdf` goes to the printer as `job`.
std::vector<loom_print::Printer> list_printers(const PrinterSource& source);
PrintResult send_to_printer(const std::vector<std::uint8_t>& pdf, loom_print::Job job);

}  // namespace folium_ui::print_ui
