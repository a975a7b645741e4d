// Printing from the application: the dialog's opening, the print-ready PDF sent to a
// printer or saved, and the frame's poll of the jobs' answers.

#include "folium/ui/print/flow.hpp"

#include <functional>
#include <span>
#include <stdexcept>
#include <utility>

#include "folium/engine/print.hpp"
#include "folium/engine/session.hpp"
#include "folium/print/spool.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/printing.hpp"
#include "folium/ui/app/app_types.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/drafts.hpp"
#include "folium/ui/documents/atomic_write.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/updates/updates.hpp"

namespace folium_ui::print_ui {

namespace {

constexpr std::string_view kStopped = i18n::en("the print job stopped unexpectedly");

// Wakes the frame once a job's answer is in its result, so the frame never waits for it
// and never misses it.
std::function<void()> waking(const std::shared_ptr<updates::Waker>& waker) {
  if (!waker) return {};
  return [waker] { waker->wake(); };
}

// What a frame sees of a job without waiting: its value once (Ready), that it ended
// without one (Ended), or that it is still running (Running).
enum class Seen { Running, Ready, Ended };
template <class T>
Seen look(folium_engine::jobs::Result<T>& job, std::optional<T>& out) {
  // Read before the value: a job that ended left its value first.
  const bool ended = job.ended();
  out = job.try_take();
  if (out) return Seen::Ready;
  return ended ? Seen::Ended : Seen::Running;
}

}  // namespace

PrintDraft& draft_of(FoliumApp& app) {
  if (PrintDraft* held = dialogs::draft<PrintDraft>(app, Dialog::Print)) return *held;
  return *dialogs::fresh_draft<PrintDraft>(app, Dialog::Print);
}

std::vector<loom_print::Printer> list_printers(const PrinterSource& source) {
  if (!source) throw std::runtime_error("no printer source");
  return source();
}

PrintResult send_to_printer(const std::vector<std::uint8_t>& pdf, loom_print::Job job) {
  auto sent = folium_print::spool::submit(pdf, std::move(job));
  if (sent) return PrintResult(std::move(*sent));
  return PrintResult(std::unexpected(std::move(sent.error())));
}

void request_driver_options(FoliumApp& app, const std::string& printer) {
  auto job = app.jobs.submit(
      "print-options",
      [printer](const folium_engine::jobs::Token&) {
        auto options = folium_print::spool::open_printer_preferences(printer);
        if (!options) return DriverOptions(std::unexpected(i18n::describe(options.error())));
        return DriverOptions(std::move(*options));
      },
      waking(app.update_check.waker));
  // A service that cannot take the job leaves the panel closed, as a reading that failed.
  app.printing->tasks.options =
      OptionsRequest{printer, job ? std::move(*job) : folium_engine::jobs::Result<DriverOptions>()};
}

void open_print(FoliumApp& app) {
  const auto tab = app.active_document();
  if (!tab) return;
  const canvas::DocView& view = app.tabs[*tab]->view;
  PrintTasks& tasks = app.printing->tasks;
  PrintDraft& kept = draft_of(app);

  Opening opening;
  if (app.printing->source) {
    if (!tasks.printer_list.valid()) {
      auto job = app.jobs.submit(
          "print-printers",
          [source = app.printing->source](const folium_engine::jobs::Token&) {
            return list_printers(*source);
          },
          waking(app.update_check.waker));
      // No job: the list stays as it was, as after a listing that failed.
      if (job) tasks.printer_list = std::move(*job);
    }
    opening.printers = kept.printers;
    opening.printers_loading = tasks.printer_list.valid();
  }
  // Without a hook there is no spooler to ask: the frame never waits on one.

  std::optional<std::pair<double, double>> size;
  if (const auto* doc = app.session.get(view.doc); doc && !doc->info.pages.empty()) {
    const auto& pages = doc->info.pages;
    const auto& page = pages[view.page < pages.size() ? view.page : 0];
    size = std::pair<double, double>{page.size[0], page.size[1]};
  }
  opening.paper = paper_for(size);
  opening.current_page = view.page;
  opening.selected_pages = view.selected_pages;
  opening.units = app.prefs.units;
  kept = reopened(kept, std::move(opening));
  app.dialog = Dialog{Dialog::Print};
}

bool print_now(FoliumApp& app) {
  if (!app.commit_form_typing()) return false;
  const auto tab = app.active_document();
  if (!tab) return false;
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  const folium_engine::Document* doc = app.session.get(id);
  if (doc == nullptr) return false;
  std::vector<std::string> labels;
  labels.reserve(doc->info.pages.size());
  for (const auto& p : doc->info.pages) labels.push_back(p.label);
  const PrintDraft& draft = draft_of(app);
  auto settings = draft.settings(labels.size(), labels);
  if (!settings) {
    app.notify(std::move(settings.error()));
    return false;
  }
  auto snapshot = app.session.snapshot(id);
  if (!snapshot) {
    app.notify_error(std::move(snapshot.error()));
    return false;
  }
  auto pdf = folium_engine::print_pdf(*snapshot, *settings);
  if (!pdf) {
    app.notify_error(std::move(pdf.error()));
    return false;
  }
  const std::string name = doc->name;
  if (!draft.printer) return save_print_pdf(app, name, std::move(*pdf));

  auto job = app.jobs.submit(
      "print-send",
      [pdf = std::move(*pdf), job = draft.job(name)](const folium_engine::jobs::Token&) mutable {
        return send_to_printer(pdf, std::move(job));
      },
      waking(app.update_check.waker));
  app.notify("Sending to {printer}\u2026", {{"printer", *draft.printer}});
  // A job the service refused is reported by the next poll like one that stopped.
  app.printing->tasks.jobs.push_back(
      {*draft.printer, job ? std::move(*job) : folium_engine::jobs::Result<PrintResult>()});
  return true;
}

bool save_print_pdf(FoliumApp& app, std::string_view document_name, std::vector<std::uint8_t> pdf) {
  FileDialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = print_file_name(document_name);
  return app.file_dialogs->ask_one(
      pickers::AskKind::SaveFile, request, std::nullopt,
      [bytes = std::move(pdf)](FoliumApp& app, std::string path) {
        if (auto written = editing::write_atomically(path, bytes); !written)
          app.notify("Could not save: {e}", {{"e", written.error().text}});
        else
          app.notify("Saved the print-ready PDF to {path}", {{"path", path}});
      });
}

void poll_print(FoliumApp& app) {
  PrintTasks& tasks = app.printing->tasks;
  // The preview's page images live only while the dialog shows them.
  if (!app.dialog || app.dialog->kind != Dialog::Print)
    for (auto& tab : app.tabs) tab->view.print_images.clear();
  if (tasks.printer_list.valid()) {
    std::optional<std::vector<loom_print::Printer>> list;
    const Seen seen = look(tasks.printer_list, list);
    if (seen != Seen::Running) {
      tasks.printer_list = {};
      PrintDraft& d = draft_of(app);
      std::vector<loom_print::Printer> got = seen == Seen::Ready ? std::move(*list) : d.printers;
      if (!d.printer_chosen) d.printer = default_printer(got);
      d.printers = std::move(got);
      d.printers_loading = false;
    }
  }

  if (tasks.options) {
    std::optional<DriverOptions> got;
    const Seen seen =
        tasks.options->answer.valid() ? look(tasks.options->answer, got) : Seen::Ended;
    if (seen != Seen::Running) {
      PrintDraft& d = draft_of(app);
      const std::string printer = std::move(tasks.options->printer);
      tasks.options.reset();
      // An answer for a printer no longer chosen is dropped.
      if (d.printer == printer && got) {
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

  if (tasks.jobs.empty()) return;
  // No result: the job ended without one.
  std::vector<std::pair<std::string, std::optional<PrintResult>>> finished;
  std::vector<PrintTask> running;
  for (auto& task : tasks.jobs) {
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
  tasks.jobs = std::move(running);
  for (auto& [printer, result] : finished) {
    if (!result)
      app.notify(kStopped);
    else if (!*result)
      app.notify_error(result->error());
    else if ((*result)->empty())
      app.notify("Sent to {printer}", {{"printer", printer}});
    else
      app.notify("Sent to {printer}: {msg}", {{"printer", printer}, {"msg", **result}});
  }
}

}  // namespace folium_ui::print_ui
