// PrintFamily from the application: the dialog's opening, the print-ready PDF sent to a
// printer or saved, and the frame's poll of the jobs' answers.

#include "folium/ui/print/flow.hpp"

#include <array>
#include <functional>
#include <span>
#include <stdexcept>
#include <utility>

#include "folium/engine/print.hpp"
#include "folium/engine/session.hpp"
#include "folium/print/spool.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/print/family.hpp"

namespace folium_ui::print_ui {

namespace {

constexpr std::string_view kStopped = i18n::en("the print job stopped unexpectedly");

// What a frame sees of a job without waiting: its value once (Ready), that it ended
// without one (Ended), or that it is still running (Running).
enum class Seen { Running, Ready, Ended };
// Called once per poll for each job. A job that ends just after the first read, with no value
// found, still counts as Running and is settled by the next poll. The reverse order could report
// Ended for a job whose value arrived between the two reads.
template <class T>
Seen look(folium_engine::jobs::Result<T>& job, std::optional<T>& out) {
  // Read before the value: a job that ended left its value first.
  const bool ended = job.ended();
  out = job.try_take();
  if (out) return Seen::Ready;
  return ended ? Seen::Ended : Seen::Running;
}

}  // namespace

// Runs inside the print-printers job started by open(), so a slow listing does not hold up the
// frame.
std::vector<loom_print::Printer> list_printers(const PrinterSource& source) {
  if (!source) throw std::runtime_error("no printer source");
  return source();
}

// Runs inside the print-send job. The number in a successful result is the count of spooled sheets
// that poll() announces, with 0 standing for a message without a count.
PrintResult send_to_printer(const std::vector<std::uint8_t>& pdf, loom_print::Job job) {
  auto sent = folium_print::spool::submit(pdf, std::move(job));
  if (sent) return PrintResult(std::move(*sent));
  return PrintResult(std::unexpected(std::move(sent.error())));
}

}  // namespace folium_ui::print_ui

namespace folium_ui {

using namespace print_ui;

// The table is static because the returned span points into it and outlives the call.
std::span<const PrintFamily::Entry> PrintFamily::entries() {
  static constexpr std::array<Entry, 1> kTable{{{{"print.dialog", when::Document, "Print…",
                                                  "printer", "File", commands::Shortcut{"P", true}},
                                                 &PrintFamily::open}}};
  return kTable;
}

bool PrintFamily::run(std::string_view id) {
  return run_family_command(*this, entries(), id);
}

// Creates the draft at first use, so callers may rely on getting one even before the dialog has
// been opened.
PrintDraft& PrintFamily::draft() {
  if (PrintDraft* held = drafts_.get<PrintDraft>("Print")) return *held;
  return *drafts_.fresh<PrintDraft>("Print");
}

// The printer's name is stored beside the job so that poll() can tell whether the answer still
// fits the printer chosen by then. A second request replaces the first, whose answer is then no
// longer looked at.
void PrintFamily::request_driver_options(const std::string& printer) {
  auto job = jobs_.jobs().submit(
      "print-options",
      [printer](const folium_engine::jobs::Token&) {
        auto options = folium_print::spool::open_printer_preferences(printer);
        if (!options) return DriverOptions(std::unexpected(std::move(options.error())));
        return DriverOptions(std::move(*options));
      },
      jobs_.waking());
  // A service that cannot take the job leaves the panel closed, as a reading that failed.
  tasks_.options =
      OptionsRequest{printer, job ? std::move(*job) : folium_engine::jobs::Result<DriverOptions>()};
}

// Opens without waiting for printers: the dialog shows the list known from last time, and poll()
// swaps in the new one when it arrives. With no active document or view, nothing happens.
void PrintFamily::open() {
  const auto id = documents_.active();
  if (!id) return;
  const canvas::DocView* view = documents_.view(*id);
  if (view == nullptr) return;
  PrintDraft& kept = draft();

  Opening opening;
  if (source_) {
    // A listing still under way is reused, so opening the dialog twice in quick succession does
    // not start a second one.
    if (!tasks_.printer_list.valid()) {
      auto job = jobs_.jobs().submit(
          "print-printers",
          [source = source_](const folium_engine::jobs::Token&) { return list_printers(*source); },
          jobs_.waking());
      // No job: the list stays as it was, as after a listing that failed.
      if (job) tasks_.printer_list = std::move(*job);
    }
    opening.printers = kept.printers;
    opening.printers_loading = tasks_.printer_list.valid();
  }
  // Without a hook there is no spooler to ask: the frame never waits on one.

  std::optional<std::pair<double, double>> size;
  // The paper is matched to the page in view, or to the first page if the view's index lies past
  // the end. A document without pages leaves size empty, and paper_for() falls back to the default
  // paper.
  if (const auto* doc = documents_.document(view->doc); doc && !doc->info.pages.empty()) {
    const auto& pages = doc->info.pages;
    const auto& page = pages[view->page < pages.size() ? view->page : 0];
    size = std::pair<double, double>{page.size[0], page.size[1]};
  }
  opening.paper = paper_for(size);
  opening.current_page = view->page;
  opening.selected_pages = view->selected_pages;
  opening.units = prefs_.preferences().units;
  // reopened() reads the old draft into a separate one before this assignment, so having the same
  // object on both sides does no harm.
  kept = reopened(kept, std::move(opening));
  dialogs_.open("Print");
}

// Returns false when nothing was started, after a notice if the settings, the snapshot or the PDF
// failed. The PDF is built right here, in the call; the job takes over just the sending.
bool PrintFamily::print_now() {
  // Comes first so that text still being typed is in the document before its labels and snapshot
  // are taken.
  if (!documents_.commit_typing()) return false;
  const auto id = documents_.active();
  if (!id) return false;
  const folium_engine::Document* doc = documents_.document(*id);
  if (doc == nullptr) return false;
  // One label per page, which lets labels.size() serve as the page count below.
  std::vector<std::string> labels;
  labels.reserve(doc->info.pages.size());
  for (const auto& p : doc->info.pages) labels.push_back(p.label);
  const PrintDraft& chosen = draft();
  auto settings = chosen.settings(labels.size(), labels);
  if (!settings) {
    notices_.notify(std::move(settings.error()));
    return false;
  }
  auto snapshot = documents_.session().snapshot(*id);
  if (!snapshot) {
    notices_.notify_error(std::move(snapshot.error()));
    return false;
  }
  auto pdf = folium_engine::print_pdf(*snapshot, *settings);
  if (!pdf) {
    notices_.notify_error(std::move(pdf.error()));
    return false;
  }
  const std::string name = doc->name;
  // Without a printer the same PDF goes to a file, and the result is that of the file picker.
  if (!chosen.printer) return save_pdf(name, std::move(*pdf));

  // chosen.job() is evaluated now, so changes made in the dialog afterwards do not reach a job
  // already on its way. The lambda is mutable because it moves the captured job out.
  auto job = jobs_.jobs().submit(
      "print-send",
      [pdf = std::move(*pdf), job = chosen.job(name)](const folium_engine::jobs::Token&) mutable {
        return send_to_printer(pdf, std::move(job));
      },
      jobs_.waking());
  notices_.notify("Sending to {printer}\u2026", {{"printer", *chosen.printer}});
  // A job the service refused is reported by the next poll like one that stopped.
  tasks_.jobs.push_back(
      {*chosen.printer, job ? std::move(*job) : folium_engine::jobs::Result<PrintResult>()});
  return true;
}

// The bytes travel inside the callback, which runs once a path is known. It also holds this, so
// the PrintFamily has to live until then.
bool PrintFamily::save_pdf(std::string_view document_name, std::vector<std::uint8_t> pdf) {
  pickers::DialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = print_file_name(document_name);
  return dialogs_.ask_path(
      pickers::AskKind::SaveFile, request, [this, bytes = std::move(pdf)](std::string path) {
        if (auto written = editing::write_atomically(path, bytes); !written)
          notices_.notify("Could not save: {e}", {{"e", i18n::describe(written.error())}});
        else
          notices_.notify("Saved the print-ready PDF to {path}", {{"path", path}});
      });
}

// Collects the answers of the three kinds of job: printer list, driver options and sent documents.
// It does not wait for any of them; what is still running is left for the next call.
void PrintFamily::poll() {
  // The preview's page images live only while the dialog shows them.
  if (!dialogs_.is_open("Print")) {
    // Does two things in one pass: empties the images of views that still exist and drops the ids
    // of those that are gone.
    std::erase_if(previewed_, [this](folium_engine::DocId id) {
      canvas::DocView* view = documents_.view(id);
      if (view != nullptr) view->render.print_images.clear();
      return view == nullptr;
    });
  }
  if (tasks_.printer_list.valid()) {
    std::optional<std::vector<loom_print::Printer>> list;
    const Seen seen = look(tasks_.printer_list, list);
    if (seen != Seen::Running) {
      // Makes valid() false again, which allows the next opening to ask for a new list.
      tasks_.printer_list = {};
      PrintDraft& d = draft();
      // A listing that ended without a value keeps the printers already known. They are moved out
      // here and put back below.
      std::vector<loom_print::Printer> got = seen == Seen::Ready ? std::move(*list) : d.printers;
      // A printer the user picked stays, even if the new list lacks it. Otherwise the default is
      // worked out afresh, before got is moved away.
      if (!d.printer_chosen) d.printer = default_printer(got);
      d.printers = std::move(got);
      d.printers_loading = false;
    }
  }

  if (tasks_.options) {
    std::optional<DriverOptions> got;
    const Seen seen =
        tasks_.options->answer.valid() ? look(tasks_.options->answer, got) : Seen::Ended;
    if (seen != Seen::Running) {
      PrintDraft& d = draft();
      // Taken out before the reset, which destroys the request holding it.
      const std::string printer = std::move(tasks_.options->printer);
      tasks_.options.reset();
      // An answer for a printer no longer chosen is dropped.
      if (d.printer == printer && got) {
        // Two layers: the optional tells whether the job delivered anything, the expected inside
        // it whether the driver's options could be read. On an error the options and values from
        // before stay as they are.
        if (*got) {
          // The values chosen for another printer's options never reach this one.
          if (!d.driver_options || d.driver_options->first != printer) d.driver_settings.clear();
          d.driver_options = std::pair{printer, std::move(**got)};
          d.show_properties = true;
          d.preferences_error.reset();
        } else {
          d.preferences_error = std::move(got->error());
        }
      }
    }
  }

  // Leaves the function, so anything added further down would be skipped while no document is
  // being sent.
  if (tasks_.jobs.empty()) return;
  // No result: the job ended without one.
  std::vector<std::pair<std::string, std::optional<PrintResult>>> finished;
  std::vector<PrintTask> running;
  for (auto& task : tasks_.jobs) {
    std::optional<PrintResult> result;
    switch (task.job.valid() ? look(task.job, result) : Seen::Ended) {
      case Seen::Ready:
        finished.emplace_back(std::move(task.printer), std::move(*result));
        break;
      case Seen::Ended:
        finished.emplace_back(std::move(task.printer), std::nullopt);
        break;
      case Seen::Running:
        running.push_back(std::move(task));
        break;
    }
  }
  // Finished tasks are gone from the list before their notices go out, so each outcome is reported
  // once.
  tasks_.jobs = std::move(running);
  for (auto& [printer, result] : finished) {
    // From the outside in: no result means the job stopped, then comes a spooler error, then a
    // count of 0, then a real count. A count of 3 reads "3 sheets spooled", with trn choosing the
    // plural form for the current language.
    if (!result)
      notices_.notify(kStopped);
    else if (!*result)
      notices_.notify_error(result->error());
    else if (**result == 0)
      notices_.notify("Sent to {printer}", {{"printer", printer}});
    else
      notices_.notify(i18n::Text::already_translated(i18n::fmt(
          i18n::trn(i18n::current(), **result, "Sent to {printer}: {n} sheet spooled",
                    "Sent to {printer}: {n} sheets spooled"),
          {{"printer", printer}, {"n", std::to_string(**result)}})));
  }
}

}  // namespace folium_ui
