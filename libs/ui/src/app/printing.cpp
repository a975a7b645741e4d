// The printing family's part of the frame: the answers of the printer list, the print
// tasks and the export, taken when they are there and never waited for.

#include "folium/ui/app/printing.hpp"

#include <mutex>
#include <utility>

#include "folium/ui/app.hpp"
#include "folium/ui/app/frame.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

namespace {

// The export's progress notice is refreshed this often while nothing else repaints.
constexpr double kExportProgressRepaintSeconds = 0.2;

}  // namespace

void PrintingState::take_printer_list() {
  if (!request) return;
  std::optional<std::vector<Printer>> list;
  const auto polled = request->try_receive(list);
  if (polled == Mailbox<std::vector<Printer>>::Poll::Empty) return;
  std::vector<Printer> got =
      polled == Mailbox<std::vector<Printer>>::Poll::Ready ? std::move(*list) : printers;
  request.reset();
  chosen = frame::choose_printer(got, chosen, chosen_by_user);
  printers = std::move(got);
  loading = false;
}

void PrintingState::report_finished_tasks(FoliumApp& app) {
  if (tasks.empty()) return;
  std::vector<std::pair<std::string, PrintResult>> finished;
  std::vector<PrintTask> running;
  for (auto& task : tasks) {
    std::optional<PrintResult> result;
    switch (task.channel ? task.channel->try_receive(result) : Mailbox<PrintResult>::Poll::Closed) {
      case Mailbox<PrintResult>::Poll::Ready:
        finished.emplace_back(std::move(task.printer), std::move(*result));
        break;
      case Mailbox<PrintResult>::Poll::Closed:
        finished.emplace_back(std::move(task.printer),
                              std::unexpected(std::string("the print job stopped unexpectedly")));
        break;
      case Mailbox<PrintResult>::Poll::Empty:
        running.push_back(std::move(task));
        break;
    }
  }
  tasks = std::move(running);
  for (auto& [printer, result] : finished) {
    if (!result)
      app.notify_error(std::move(result.error()));
    else if (result->empty())
      app.notify_fmt("Sent to {printer}", {{"printer", printer}});
    else
      app.notify_fmt("Sent to {printer}: {msg}", {{"printer", printer}, {"msg", *result}});
  }
}

void PrintingState::show_export_progress(FoliumApp& app, loom_ui::gui::Context& c) {
  const std::shared_ptr<ExportSlot> slot = export_progress;
  if (!slot) return;
  bool ended = false;
  {
    std::lock_guard lock(slot->lock);
    if (slot->value) {
      if (slot->value->final_message) {
        app.notify_error(*slot->value->final_message);
        ended = true;
      } else if (slot->value->total >= 2) {
        app.notify_fmt("Exporting… {d} of {t}", {{"d", std::to_string(slot->value->done)},
                                                 {"t", std::to_string(slot->value->total)}});
      }
    }
  }
  if (ended) export_progress.reset();
  c.request_repaint_after(kExportProgressRepaintSeconds);
}

}  // namespace folium_ui
