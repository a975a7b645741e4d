#pragma once
// The printing family: the Print dialog's opening, body and draft, the print-ready PDF
// sent to a printer on a job or saved, and the frame's poll that takes the printer list
// and the jobs' answers in without waiting. Built from the narrow services and the dialogs'
// draft store; the application owns one. The jobs run on the jobs service, which stops and
// joins them at exit; an answer nobody takes any more goes with its result.

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/print/draft.hpp"
#include "folium/ui/print/flow.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

class PrintFamily : services::Held, public commands::FamilyTable<PrintFamily> {
 public:
  PrintFamily(services::Services& services, dialogs::DraftStore& drafts)
      : services::Held(services),
        drafts_(drafts) {}

  // The family's commands, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // Runs the family's command `id`; false for an id this family has no action for.
  bool run(std::string_view id);

  // Opens the Print dialog for the active document (nothing without one).
  void open();
  // Prints or saves what the dialog shows; true when the dialog may close.
  bool print_now();
  // Asks where to save the print-ready PDF and writes it there; true when the dialog may
  // close.
  bool save_pdf(std::string_view document_name, std::vector<std::uint8_t> pdf);
  // The frame's stage: the printer list, the driver options and the finished jobs, in order.
  void poll();
  // Reads the driver options of `printer` on a worker; the panel opens when they arrive.
  void request_driver_options(const std::string& printer);
  // The Print dialog's body: the two columns and the button row; gives the height it used.
  float body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Binds the Print dialog's body to this family.
  void bind_dialogs(dialogs::DialogBindings& bindings);

  // The Print draft (made with the application, kept for the whole run).
  print_ui::PrintDraft& draft();
  // The system's printers, which the start-up installs; none offers only "Save as PDF".
  void set_source(std::shared_ptr<const print_ui::PrinterSource> source) {
    source_ = std::move(source);
  }
  // The printer listing, the driver options and the jobs under way, which `poll` takes in.
  print_ui::PrintTasks& tasks() { return tasks_; }

 private:
  dialogs::DraftStore& drafts_;
  print_ui::PrintTasks tasks_;
  std::shared_ptr<const print_ui::PrinterSource> source_;
  // The documents whose views the preview asked for page images: they are let go of while
  // no Print dialog shows them.
  std::set<folium_engine::DocId> previewed_;
};

namespace print_ui {
}  // namespace print_ui

}  // namespace folium_ui
