#pragma once
// The export family: its commands (the office formats straight to their save dialog, page
// images, page text and embedded pictures through the Export dialog), the Export dialog's
// body and options (kept until the program closes), the export job started in the chosen
// folder and the frame's stage that shows its progress without waiting. Built from the
// narrow services; the application owns one.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "folium/ui/app/services.hpp"
#include "folium/ui/export/export_ui.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

class ExportFamily : services::Uses<services::Documents, services::Notices, services::Jobs, services::Dialogs>, public commands::FamilyTable<ExportFamily> {
 public:
  explicit ExportFamily(services::Services& services)
      : Uses(services) {}

  // The family's commands, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // Runs the family's command `id`; false for an id this family has no action for.
  bool run(std::string_view id);

  // Exports the active document to the office format (0 docx, 1 pptx, 2 html, 3 rtf) and
  // asks where to save it; nothing when the document may not be copied.
  void export_office(std::uint8_t format);
  // Writes the exported file where the save dialog pointed and says how it went.
  void write_office(std::span<const std::uint8_t> bytes, const std::string& path);
  // Opens the Export dialog of `kind` for the active document (nothing without one).
  void open_dialog(export_ui::ExportPage kind);
  // The Export dialog's Export: the job of its kind for the active document, then the folder.
  void start(export_ui::ExportPage kind);
  // Starts the worker of a job whose folder was chosen, and makes its slot the one the
  // frame reads.
  void launch(export_ui::ExportJob job, const std::string& folder);
  // The Export dialog's body: the rows of its kind, the pages, Export and Cancel.
  float body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Binds the Export dialog's body to this family.
  void bind_dialogs(dialogs::DialogBindings& bindings);
  // The frame's stage: the export's progress while it runs and its last message when it
  // ends, then the slot is let go of.
  void show_progress(loom_ui::gui::Context& c);

  // The Export dialog's options.
  export_ui::ExportOptions& options() { return options_; }
  // The slot of the latest export job, which the frame reads; none when no job reports.
  std::shared_ptr<ExportSlot>& progress() { return progress_; }

 private:
  void docx() { export_office(0); }
  void pptx() { export_office(1); }
  void html() { export_office(2); }
  void rtf() { export_office(3); }
  void page_images() { open_dialog(export_ui::ExportPage::Image); }
  void page_text() { open_dialog(export_ui::ExportPage::Text); }
  void all_images() { open_dialog(export_ui::ExportPage::AllImages); }
  export_ui::ExportOptions options_;
  std::shared_ptr<ExportSlot> progress_;
};

}  // namespace folium_ui
