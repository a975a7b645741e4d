// The file-dialog broker: accepting one request at a time, the worker that shows the
// dialog, and taking the answers in the frame.

#include "folium/ui/documents/pickers.hpp"

#include <exception>
#include <system_error>

#include <atomic>
#include <mutex>

#include "folium/engine/document.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

namespace pickers {

// Carries one file dialog at a time from a request on the UI side to a worker and back. A request
// claims the shared busy flag, notes which document it is for and starts a job; the job shows the
// dialog, may do extra work on the chosen paths, puts the answer in a locked list and wakes the
// frame. The frame then takes the list, frees the flag, checks that the document hasn't changed
// and runs the continuation. The function returned here keeps a reference to the job service, so
// that service must outlive it.
std::function<std::expected<void, folium_engine::jobs::JobsError>(std::function<void()>)>
Pickers::on_jobs(folium_engine::jobs::Jobs& jobs) {
  return [&jobs](std::function<void()> body) -> std::expected<void, folium_engine::jobs::JobsError> {
    auto started =
        jobs.submit("file-picker", [body = std::move(body)](const folium_engine::jobs::Token&) {
          body();
          return true;
        });
    // The broker says it could not show the dialog, whatever the service's reason.
    if (!started) return std::unexpected(started.error());
    return {};
  };
}

// The caller must already have claimed the busy flag. An error returned from here means no worker
// took over, so the caller has to free the flag itself.
std::expected<void, folium_engine::jobs::JobsError> Pickers::spawn_worker(const Pickers& pickers, PickTarget target,
                                                       AskKind kind, DialogRequest request,
                                                       Continuation then,
                                                       std::function<void()> wake,
                                                       WorkerStep step) {
  if (!pickers.start) return std::unexpected(folium_engine::jobs::JobsError::no_thread());
  // The job captures copies of these handles, not the Pickers reference, which need not last as
  // long as the dialog.
  auto busy = pickers.busy;
  auto list = pickers.picked;
  auto show = pickers.show;
  return pickers.start([busy, list, show, target = std::move(target), kind,
                        request = std::move(request), then = std::move(then),
                        wake = std::move(wake), step = std::move(step)]() mutable {
    // A worker that fails before it answers frees the broker for the next request.
    struct Unwind {
      std::atomic<bool>& busy;
      bool answered = false;
      ~Unwind() {
        // Runs on every way out of the job, including the return from the catch below.
        if (!answered) busy.store(false);
      }
    } unwind{*busy};
    try {
      DialogAnswer answer =
          show ? show(kind, request) : DialogAnswer{DialogAnswer::State::Failed, {}};
      std::vector<std::string> paths;
      // Three outcomes stay apart: chosen paths, a cancel (no paths, not failed) and a failure (no
      // paths, failed). A missing show function counts as a failure, so the user is told.
      if (answer.state == DialogAnswer::State::Paths) paths = std::move(answer.paths);
      // The step runs on this worker, so slow work such as reading a file doesn't hold up the
      // frame. What it returns replaces the continuation; on a cancel it is skipped.
      if (step && !paths.empty()) then = step(paths);
      deliver(*list, std::move(target), std::move(paths), std::move(then),
              answer.state == DialogAnswer::State::Failed);
      // From here the flag belongs to the frame, which frees it when it takes the answer. Setting
      // this before the delivery would leave the flag claimed if the delivery threw.
      unwind.answered = true;
    } catch (...) {
      return;
    }
    // Woken only after the answer is in the list, so the frame that follows finds it there.
    if (wake) wake();
  });
}

// Called on the worker while the frame may be taking answers; both hold the same mutex.
void Pickers::deliver(PickedList& list, PickTarget target, std::vector<std::string> paths,
                      Continuation then, bool failed) {
  std::lock_guard lock(list.mutex);
  list.items.push_back(Picked{std::move(target), std::move(paths), std::move(then), failed});
}

// Swaps in an empty list, so each answer is taken once, and the lock is released before any
// continuation runs.
std::vector<Picked> Pickers::take() const {
  std::lock_guard lock(picked->mutex);
  return std::exchange(picked->items, {});
}

}  // namespace pickers

namespace {

using pickers::AskKind;
using pickers::PickPurpose;

constexpr std::string_view kBusy =
    i18n::en("Another file dialog is still open. Finish with it first.");
constexpr std::string_view kNoPicker = i18n::en("Couldn't show the file picker. Please try again.");

std::vector<std::pair<std::string, std::vector<std::string>>> filters_for(PickPurpose purpose) {
  switch (purpose) {
    case PickPurpose::Combine:
    case PickPurpose::InsertPages:
    case PickPurpose::CreatePdf:
    case PickPurpose::ConvertToFolder:
      return {{std::string(i18n::t("PDF, images and text")),
               {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx",
                "txt", "text"}},
              {"PDF", {"pdf"}}};
    case PickPurpose::WordList:
      return {{std::string(i18n::t("Text")), {"txt"}}};
    // Every purpose not named above gets PDF files only.
    default:
      return {{"PDF", {"pdf"}}};
  }
}

}  // namespace

// Records the document's generation at the time of asking, for still_pick_target to compare later.
// An id with no document behind it is kept as missing, which is not the same as having no target.
pickers::PickTarget FileDialogs::target_of(std::optional<folium_engine::DocId> doc) const {
  if (!doc) return pickers::NoTarget{};
  if (const auto* d = documents_.document(*doc))
    return pickers::KnownDocument{*doc, d->generation};
  return pickers::MissingDocument{*doc};
}

// True means the dialog was handed to a worker, not that a file was chosen; the answer comes later
// through take_file_dialog_results.
bool FileDialogs::accept_request(pickers::PickTarget target, AskKind kind,
                                 const FileDialogRequest& request, pickers::Continuation then,
                                 pickers::WorkerStep step) {
  // Exchange tests and claims the flag in one step, so two requests can't both find it free.
  if (pickers.busy->exchange(true)) {
    notices_.notify(kBusy);
    return false;
  }
  auto started =
      pickers::Pickers::spawn_worker(pickers, std::move(target), kind, request, std::move(then),
                                     jobs_.waking(), std::move(step));
  if (!started) {
    // No worker exists to free the flag, and leaving it set would refuse every later dialog.
    pickers.busy->store(false);
    notices_.notify(kNoPicker);
    return false;
  }
  return true;
}

// Picked files for converting into a folder, combining into one PDF, adding to the
// combine workspace, making searchable copies, inserting into and replacing pages of
// the active document, or loading a font into its page; the other purposes are not taken
// here.
void FileDialogs::use_picked_paths(pickers::PickFor purpose, std::vector<std::string> paths) {
  using pickers::PickPurpose;
  if (purpose.purpose == PickPurpose::Combine) {
    if (takers.combine) takers.combine(paths);
  } else if (purpose.purpose == PickPurpose::ConvertToFolder) {
    if (takers.convert_to_folder) takers.convert_to_folder(std::move(paths));
  } else if (purpose.purpose == PickPurpose::CreatePdf) {
    if (takers.create_pdf) takers.create_pdf(paths);
  } else if (purpose.purpose == PickPurpose::RecognizeText) {
    if (takers.recognize) takers.recognize(paths);
  } else if (purpose.purpose == PickPurpose::DocumentFont) {
    if (!paths.empty() && takers.font) takers.font(purpose.page, paths.front());
  } else if (purpose.purpose == PickPurpose::InsertPages ||
             purpose.purpose == PickPurpose::ReplacePages) {
    // Every file is read before any is used: one that can't be read stops the request.
    std::vector<std::pair<std::string, folium_cos::bytes::Buffer>> read;
    for (const auto& path : paths) {
      auto [name, bytes] = files::read_named(path);
      if (!bytes) {
        notices_.notify("Couldn't read {name}: {e}", {{"name", name}, {"e", i18n::describe(bytes.error())}});
        return;
      }
      read.emplace_back(std::move(name),
                        std::make_shared<const folium_cos::bytes::Storage>(std::move(*bytes)));
    }
    if (read.empty()) return;
    if (purpose.purpose == PickPurpose::InsertPages) {
      if (takers.insert_pages) takers.insert_pages(std::move(read));
    } else if (takers.replace_pages) {
      // Replacing uses the first file read; inserting takes the whole list.
      takers.replace_pages(std::move(read.front().first), std::move(read.front().second));
    }
  }
}

void FileDialogs::pick(std::optional<pickers::PickFor> purpose, const FileDialogRequest& request,
                       bool many) {
  std::optional<folium_engine::DocId> doc;
  // These purposes act on the active document, so their answer is tied to it. The others go
  // without a target and stay valid whichever tab is active by then.
  const bool looks_at_tab = purpose && (purpose->purpose == PickPurpose::DocumentFont ||
                                        purpose->purpose == PickPurpose::InsertPages ||
                                        purpose->purpose == PickPurpose::ReplacePages);
  if (looks_at_tab) {
    doc = documents_.active();
  }
  pickers::Continuation then;
  if (!purpose) {
    then = [this](std::vector<std::string> paths) {
      for (const auto& path : paths)
        documents_.open_file(path, services::Documents::When::AfterFrame);
    };
  } else {
    // Through the dialogs' service, which hands the paths to whatever takes them now.
    then = [this, for_what = *purpose](std::vector<std::string> paths) {
      dialogs_.use_paths(for_what, std::move(paths));
    };
  }
  (void)accept_request(target_of(doc), many ? AskKind::OpenFiles : AskKind::OpenFile, request,
                       std::move(then));
}

void FileDialogs::pick_files(PickPurpose purpose, bool many) {
  FileDialogRequest request;
  request.filters = filters_for(purpose);
  request.multiple = many;
  pick(pickers::PickFor{purpose, 0}, request, many);
}

bool FileDialogs::ask(AskKind kind, const FileDialogRequest& request,
                      std::optional<folium_engine::DocId> target, pickers::Continuation then) {
  return accept_request(target_of(target), kind, request, std::move(then));
}

bool FileDialogs::ask_one(AskKind kind, const FileDialogRequest& request,
                          std::optional<folium_engine::DocId> target,
                          std::function<void(std::string)> then) {
  // Adapts a continuation for one path to the list form; further paths are ignored.
  return ask(kind, request, target, [then = std::move(then)](std::vector<std::string> paths) {
    if (!paths.empty() && then) then(std::move(paths.front()));
  });
}

bool FileDialogs::ask_and_read(const FileDialogRequest& request,
                               std::optional<folium_engine::DocId> target, std::uint64_t limit,
                               ReadThen then) {
  // The worker reads the first chosen file; the frame only takes the bytes in.
  pickers::WorkerStep step = [limit, then](const std::vector<std::string>& paths) {
    auto read = files::read_bounded(paths.front(), limit);
    // The read result sits behind a shared pointer because std::function needs a callable that can
    // be copied, even if the result itself can only be moved. The continuation moves it out, so it
    // is good for one call.
    return pickers::Continuation(
        [then, path = paths.front(), read = std::make_shared<decltype(read)>(std::move(read))](
            std::vector<std::string>) mutable {
          if (then) then(std::move(path), std::move(*read));
        });
  };
  // This empty continuation is a placeholder: whenever a file is chosen, the step puts the one
  // holding the bytes in its place.
  return accept_request(target_of(target), AskKind::OpenFile, request,
                        [](std::vector<std::string>) {}, std::move(step));
}

// Guards against acting on a document that changed while the dialog was up. If it was asked at
// generation 5 and an edit made it 6, or another tab became active, the answer is dropped with a
// notice.
bool FileDialogs::still_pick_target(const pickers::PickTarget& target) {
  if (std::holds_alternative<pickers::NoTarget>(target)) return true;
  const folium_engine::DocId doc = std::visit(
      [](const auto& t) -> folium_engine::DocId {
        // Never reached, since the no-target case returned above; the visitor still has to compile
        // for that type, which has no doc to return.
        if constexpr (std::is_same_v<std::decay_t<decltype(t)>, pickers::NoTarget>)
          return {};
        else
          return t.doc;
      },
      target);
  bool holds = false;
  if (const auto active = documents_.active(); active && *active == doc) {
    if (const auto* d = documents_.document(doc)) {
      const auto* known = std::get_if<pickers::KnownDocument>(&target);
      holds = known != nullptr && known->changes == d->generation;
    } else {
      // A target that was missing when asked holds only while its id is active and still has no
      // document.
      holds = std::holds_alternative<pickers::MissingDocument>(target);
    }
  }
  if (!holds)
    notices_.notify(
        "The document changed while you were choosing a file, so nothing was changed.");
  return holds;
}

void FileDialogs::take_file_dialog_results() {
  for (auto& answer : pickers.take()) {
    // Freed before the continuation runs, so that the continuation can ask for another dialog.
    pickers.busy->store(false);
    if (answer.failed) {
      notices_.notify(kNoPicker);
      continue;
    }
    // A cancelled dialog ends here without a notice.
    if (answer.paths.empty()) continue;
    if (!still_pick_target(answer.target)) continue;
    if (!answer.then) continue;
    // An exception from one continuation becomes a notice and doesn't stop the answers after it.
    try {
      answer.then(std::move(answer.paths));
    } catch (const std::exception& e) {
      const std::string m = *e.what() != '\0' ? e.what() : "unknown error";
      notices_.notify("That didn't work: an internal error stopped it ({m}).", {{"m", m}});
    } catch (...) {
      notices_.notify("That didn't work: an internal error stopped it ({m}).",
                      {{"m", "unknown error"}});
    }
  }
}

}  // namespace folium_ui
