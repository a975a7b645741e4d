// Text recognition in the application: starting the document job and the files job on
// the jobs service, asking for the files and their folder, and taking the jobs' progress
// and results once a frame, where the recognised text goes into the document as one undo
// step.

#include "folium/ui/ocr/recognition.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "folium/engine/session.hpp"
#include "folium/engine/recognition.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/job_progress.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

namespace {

constexpr std::string_view kRunning = i18n::en("Text recognition is already running");
constexpr std::string_view kFailed =
    folium_feature::template_of(folium_ocr::kOcrTemplates, folium_ocr::OcrErrorKind::Failed);

std::string name_of(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_filename() ? files::valid_utf8(p.filename().string()) : std::string();
}

std::string progress_text(std::string_view english, std::size_t done, std::size_t total) {
  const std::size_t t = std::max<std::size_t>(total, 1);
  const std::size_t d = std::min(done + 1, t);
  return i18n::fmt(i18n::t(english), {{"d", std::to_string(d)}, {"t", std::to_string(t)}});
}

// The notice of a job still running: its text, and the share of its `total` done.
ProgressText running_notice(std::string_view english, std::size_t done, std::size_t total) {
  return ProgressText{progress_text(english, done, total),
                      static_cast<float>(done) / static_cast<float>(std::max<std::size_t>(total, 1)),
                      false};
}

}  // namespace

void TextRecognition::start() {
  const auto id = documents_.active();
  if (!id) return;
  if (progress) {
    notices_.notify(kRunning);
    return;
  }
  const canvas::DocView* view = documents_.view(*id);
  const folium_engine::Document* document = documents_.document(*id);
  if (view == nullptr || document == nullptr) return;
  if (!document->editor) {
    // The reason the document is open for viewing only says it all.
    notices_.notify_error(document->edit_error
                              ? folium_engine::EditError::failed(*document->edit_error)
                              : folium_engine::EditError::cannot_edit(document->edit_error));
    return;
  }
  ocr_ui::clamp_range(choices, document->info.pages.size());
  const auto pages = ocr_ui::pages_of(choices, static_cast<std::size_t>(view->page));
  auto snapshot = documents_.session().snapshot(*id);
  if (!snapshot) return;
  auto job = folium_engine::ocr::job_of(*snapshot, pages, ocr_ui::options_of(choices));
  auto shared = std::make_shared<ocr_ui::SharedOcr>();
  shared->progress.total = job.selected.size();
  pages_at_start_ = document->info.pages.size();
  auto started = jobs_.jobs().submit("folium-ocr", [job = std::move(job), shared, source = recognizer](
                                                   const folium_engine::jobs::Token& stop) {
    ocr_ui::run_document_job(job, *shared, source, stop);
    return true;
  });
  progress = shared;
  doc = *id;
  if (started) {
    job_ = std::move(*started);
  } else {
    // No job holds the progress; the service's reason is said as a recognition's failure.
    progress.reset();
    notices_.notify(kFailed, {{"reason", i18n::describe(started.error())}});
  }
  poll();
}

void TextRecognition::pick_files() {
  dialogs_.pick_files(pickers::PickPurpose::RecognizeText, true);
}

void TextRecognition::use_paths(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  std::vector<actions_ui::InputFile> files;
  for (const auto& path : paths) {
    auto bytes = files::read_regular(path);
    if (!bytes) {
      notices_.notify("Couldn't read {name}: {e}", {{"name", name_of(path)}, {"e", i18n::describe(bytes.error())}});
      return;
    }
    files.push_back({name_of(path), std::move(*bytes)});
  }
  ocr_files(std::move(files));
}

void TextRecognition::ocr_files(std::vector<actions_ui::InputFile> files) {
  if (files_progress) {
    notices_.notify(kRunning);
    return;
  }
  pickers::DialogRequest request;
  request.title = std::string(i18n::t("Choose a folder for the searchable files"));
  (void)dialogs_.ask_path(pickers::AskKind::PickFolder, request,
                         [this, files = std::move(files),
                          options = ocr_ui::options_of(choices)](std::string folder) mutable {
                           ocr_files_into(std::move(files), folder, std::move(options));
                         });
}

void TextRecognition::ocr_files_into(std::vector<actions_ui::InputFile> files,
                                     std::filesystem::path folder, ocr_ui::OcrOptions options) {
  if (files_progress) {
    notices_.notify(kRunning);
    return;
  }
  auto run = std::make_shared<actions_ui::SharedRun>();
  run->progress.total = files.size();
  ocr_ui::FilesInput input{
      std::move(files),    std::move(options), std::move(folder), i18n::current(), run,
      documents_.session().faults};
  auto started =
      jobs_.jobs().submit("folium-ocr-files", [input = std::move(input), source = recognizer](
                                              const folium_engine::jobs::Token& stop) mutable {
        ocr_ui::run_files_job(std::move(input), source, stop);
        return true;
      });
  files_progress = run;
  if (started) {
    files_job_ = std::move(*started);
  } else {
    std::lock_guard lock(run->mutex);
    run->progress.message = i18n::describe(started.error());
  }
  poll();
}

void TextRecognition::cancel() {
  if (!progress) return;
  std::lock_guard lock(progress->mutex);
  progress->progress.cancel = true;
}

std::optional<std::string> TextRecognition::running_on(folium_engine::DocId on) const {
  if (!progress || on != doc) return std::nullopt;
  std::lock_guard lock(progress->mutex);
  if (progress->broken || progress->progress.result) return std::nullopt;
  return progress_text(i18n::en("Recognizing text… page {d} of {t}"), progress->progress.done,
                       progress->progress.total);
}

void TextRecognition::poll() {
  std::optional<ProgressText> shown;
  // The files job first.
  if (files_progress) {
    // Read before the record: a job that ended left its summary there first.
    const bool ended = files_job_.ended();
    auto [broken, message, done, total] = actions_ui::take_poll(*files_progress);
    if (broken) {
      files_progress.reset();
    } else if (message) {
      files_progress.reset();
      // The worker wrote its summary in the interface language it was given.
      notices_.notify(i18n::Text::already_translated(std::move(*message)));
    } else if (ended && files_job_.valid()) {
      files_progress.reset();
      notices_.notify("Text recognition stopped before it finished.");
    } else {
      shown = running_notice(i18n::en("Recognizing text… file {d} of {t}"), done, total);
      notices_.repaint_after(0.2);
    }
  }
  // Then the document job.
  if (progress) {
    const bool ended = job_.ended();
    std::optional<std::expected<std::vector<ocr_ui::OcrPage>, folium_ocr::OcrError>> result;
    std::size_t done = 0;
    std::size_t total = 0;
    bool broken = false;
    bool cancelled = false;
    {
      std::lock_guard lock(progress->mutex);
      broken = progress->broken;
      cancelled = progress->progress.cancelled;
      result = std::exchange(progress->progress.result, std::nullopt);
      done = progress->progress.done;
      total = progress->progress.total;
    }
    if (broken) {
      progress.reset();
    } else if (result) {
      progress.reset();
      if (!*result) {
        notices_.notify_error(result->error());
      } else {
        const folium_engine::Document* document = documents_.document(doc);
        // A document closed since, or whose pages were added or taken away, gets nothing:
        // the words would land on other pages.
        if (document != nullptr && document->info.pages.size() == pages_at_start_) {
          std::size_t recognised = 0;
          std::size_t had_text = 0;
          for (const auto& page : **result) {
            if (page.note && page.words.empty() && *page.note == "the page already contains text")
              ++had_text;
            else
              ++recognised;
          }
          auto words = documents_.apply_ocr(doc, **result);
          if (!words) {
            notices_.notify_error(words.error());
          } else {
            documents_.refresh_views(doc);
            std::string summary = ocr_ui::document_summary(*words, recognised, had_text);
            // A cancelled run keeps the pages it read, and says it was cancelled.
            if (cancelled)
              summary = i18n::fmt(i18n::t("Text recognition cancelled: {summary}"),
                                  {{"summary", summary}});
            notices_.notify(i18n::Text::already_translated(std::move(summary)));
          }
        }
      }
    } else if (ended && job_.valid()) {
      progress.reset();
      notices_.notify("Text recognition stopped before it finished.");
    } else {
      shown = running_notice(i18n::en("Recognizing text… page {d} of {t}"), done, total);
      notices_.repaint_after(0.2);
    }
  }
  // The progress notice tells the running job (the document's when both run) and goes with
  // it; the toast is left to what the jobs end with, so the text is not shown twice.
  follow_progress(notices_, std::move(shown), shown_);
}

}  // namespace folium_ui
