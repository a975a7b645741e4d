#pragma once
// The text recognition family: the dialog's choices for the run, the document job and the
// files job under way, the operations that start them, take their progress once a frame
// and apply the recognised text (ocr/recognition.cpp), the Recognize Text dialog's body
// (ocr/dialog.cpp) and the commands. Built from the documents, notice, jobs and dialog
// services; the application owns one, which registers its commands itself, and the
// dialogs made once for every application reach it through the function below.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/ocr/ocr_ui.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

class TextRecognition : services::Uses<services::Documents, services::Notices, services::Jobs, services::Dialogs>,
                        public commands::FamilyTable<TextRecognition, canvas::DocView*> {
 public:
  explicit TextRecognition(services::Services& services)
      : Uses(services) {}

  // "Recognize text" in the dialog: recognises the chosen pages of the active document
  // on a "folium-ocr" job.
  void start();
  // Asks for the PDF files to make searchable, then for their folder.
  void pick_files();
  // The picked files, read; one that can't be read stops the request.
  void use_paths(const std::vector<std::string>& paths);
  // Asks for the folder of the searchable copies of `files`, then starts the files job.
  void ocr_files(std::vector<actions_ui::InputFile> files);
  // Starts the "folium-ocr-files" job over `files` into `folder`.
  void ocr_files_into(std::vector<actions_ui::InputFile> files, std::filesystem::path folder,
                      ocr_ui::OcrOptions options);
  // Once per frame: the jobs' progress, their ends, and the document's recognised text.
  void poll();
  // Asks the document job to stop after the page it is on.
  void cancel();
  // The progress text of the document job while it runs on `doc`.
  std::optional<std::string> running_on(folium_engine::DocId doc) const;

  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);
  // The family's commands with an action, in the table's order.
  static std::span<const Entry> entries();
  // The family's commands that are not built yet.
  static std::span<const commands::Declaration> not_built();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);

  // The Recognize Text dialog's body: the pages, the settings, the missing-models line and
  // the buttons. Gives the height used.
  float body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Binds the dialog's body to this family.
  void bind_dialogs(dialogs::DialogBindings& bindings);

  ocr_ui::OcrChoices choices;
  // The document job: its progress and the document it reads; present while it runs.
  std::shared_ptr<ocr_ui::SharedOcr> progress;
  folium_engine::DocId doc;
  // The files job's progress; present while it runs.
  std::shared_ptr<actions_ui::SharedRun> files_progress;
  // Where the jobs get their recogniser; the shared engine unless a test puts a stand-in.
  ocr_ui::RecognizerSource recognizer = ocr_ui::shared_engine();
  // Whether the model files are there, asked every frame the dialog is drawn.
  std::function<bool()> available = folium_engine::ocr::available;

 private:
  void recognize(canvas::DocView* view);
  void recognize_files(canvas::DocView* view);
  // The active document's number of pages; 1 without one.
  std::size_t page_count() const;
  folium_engine::jobs::Result<bool> job_;
  folium_engine::jobs::Result<bool> files_job_;
  std::size_t pages_at_start_ = 0;
  std::optional<std::string> shown_;  // the progress text last shown
};

}  // namespace folium_ui
