// Action Wizard runs: choosing the files and the folder, the "folium-action" worker that
// takes each file through the action on a session of its own, the names the results get
// beside the files already in the folder, and the polling that shows progress and report.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "folium/engine/job_open.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/actions/actions_ui.hpp"
#include <mutex>
#include "folium/engine/jobs.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui {

namespace actions_ui {

namespace {

using folium_engine::DocId;
using folium_engine::actions::Kind;

constexpr std::uint32_t kMaxCounter = 10000;

editing::IoError os_error(int code) { return editing::IoError{code, std::strerror(code)}; }

// The stem and the extension of a file name as the writer sees them: "scan.final.pdf" is
// ("scan.final", "pdf"); ".profile", ".." and "README" have no extension.
std::pair<std::string, std::optional<std::string>> split_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (name == ".." || dot == std::string_view::npos || dot == 0)
    return {std::string(name), std::nullopt};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::string numbered(std::string_view name, std::uint32_t k) {
  const auto [stem, ext] = split_name(name);
  if (ext) return stem + " (" + std::to_string(k) + ")." + *ext;
  return stem + " (" + std::to_string(k) + ")";
}

// Whether nothing is at `path` (links not followed); an error for any other failure.
std::expected<bool, editing::IoError> is_free(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return false;
  if (errno == ENOENT) return true;
  return std::unexpected(os_error(errno));
}

// The last component of a name; empty when it has none ("", "a/", "/").
std::string last_component(std::string_view name) {
  const std::filesystem::path p(name);
  if (!p.has_filename()) return {};
  return p.filename().string();
}

// The first name from `first` on (1 is the name itself) that is free.
std::expected<std::pair<std::filesystem::path, std::uint32_t>, editing::IoError> free_from(
    const std::filesystem::path& folder, const std::string& name, std::uint32_t first) {
  for (std::uint32_t k = first; k <= kMaxCounter; k = k == 1 ? 2 : k + 1) {
    const std::filesystem::path candidate = folder / (k == 1 ? name : numbered(name, k));
    auto free = is_free(candidate);
    if (!free) return std::unexpected(free.error());
    if (*free) return std::pair{candidate, k};
  }
  return std::unexpected(editing::IoError{EEXIST, "entity already exists"});
}

// A step's failure as the report words it: the step's label and its reason, both in the
// interface language (a script's own error message stays as the script wrote it).
std::string failure_line(const Step& step, std::string reason) {
  return i18n::fmt(i18n::t("{name}: {reason}"),
                   {{"name", std::string(step_label(step))}, {"reason", std::move(reason)}});
}

std::string failure_line(const Step& step, const folium_engine::actions::StepNote& note) {
  if (note.error) return failure_line(step, i18n::describe(*note.error));
  return failure_line(step, note.script_error);
}

// One file through the action: nothing when it was written and every step did its work,
// else the message of its failure lines. A file whose steps did not all do their work is
// not written: a copy beside the failure would pass for the action's result.
std::optional<std::string> process(const InputFile& file, const RunInput& input,
                                   const folium_engine::jobs::Token& stop) {
  folium_engine::Session session;
  session.faults = input.faults;
  session.javascript_off = input.javascript_off;
  // The file is opened for the job: its steps read what they need of its pages.
  auto opened = folium_engine::open_for_job(
      session, file.name, folium_cos::bytes::make_buffer(file.bytes), std::nullopt);
  if (!opened) return i18n::describe(opened.error());
  DocId id = *opened;
  if (const auto* doc = session.get(id); doc && doc->edit_error)
    return i18n::describe(folium_engine::EditError::failed(*doc->edit_error));

  std::vector<folium_engine::actions::StepNote> notes;
  std::vector<std::string> unfinished;
  for (const Step& step : input.action.steps) {
    if (stop.stop_requested()) return std::string(i18n::t("stopped"));
    const std::size_t before = notes.size();
    auto r = folium_engine::actions::apply_step(session, id, step, notes);
    if (!r) return failure_line(step, i18n::describe(r.error()));
    if (*r) id = **r;
    if (notes.size() > before && notes.back().failed())
      unfinished.push_back(failure_line(step, notes.back()));
  }
  if (!unfinished.empty()) {
    std::string joined;
    for (const auto& line : unfinished) joined += (joined.empty() ? "" : "; ") + line;
    return joined;
  }
  if (!session.get(id)) return std::string(i18n::t("the document was lost"));
  // A signed document is saved incrementally, as a full rewrite would break its signatures.
  auto saved = folium_engine::signed_now(session, id) ? session.save_bytes(id)
                                                      : session.save_full_bytes(id);
  if (!saved) return i18n::describe(saved.error());
  // The last moment a stop keeps the file from being written; the write itself goes
  // through a temporary that it removes on any failure.
  if (stop.stop_requested()) return std::string(i18n::t("stopped"));
  auto written = write_beside(input.folder, file.name, std::span(**saved));
  if (!written) return i18n::describe(written.error());
  return std::nullopt;
}

}  // namespace

std::expected<std::filesystem::path, editing::IoError> free_name(
    const std::filesystem::path& folder, std::string_view name) {
  const std::string base = last_component(name);
  if (base.empty()) return std::unexpected(editing::IoError{EINVAL, "invalid input parameter"});
  auto found = free_from(folder, base, 1);
  if (!found) return std::unexpected(found.error());
  return found->first;
}

std::expected<std::filesystem::path, editing::IoError> write_beside(
    const std::filesystem::path& folder, std::string_view name,
    std::span<const std::uint8_t> bytes) {
  const std::string base = last_component(name);
  if (base.empty()) return std::unexpected(editing::IoError{EINVAL, "invalid input parameter"});
  std::uint32_t from = 1;
  while (true) {
    auto found = free_from(folder, base, from);
    if (!found) return std::unexpected(found.error());
    auto written =
        editing::write_atomically(found->first.string(), bytes, editing::Access::NewOnly);
    if (written) return found->first;
    // Someone made a file at that very name since the lookup: it stays, and the result
    // takes the next free name.
    if (written.error().code != EEXIST || found->second >= kMaxCounter)
      return std::unexpected(written.error());
    from = found->second == 1 ? 2 : found->second + 1;
  }
}

void run_worker(RunInput input, const folium_engine::jobs::Token& stop) {
  i18n::set_current(input.lang);
  std::size_t done = 0;
  std::vector<std::string> failures;
  for (std::size_t i = 0; i < input.files.size(); ++i) {
    if (stop.stop_requested()) return;
    {
      std::lock_guard lock(input.run->mutex);
      input.run->progress.done = i;
    }
    std::optional<std::string> message;
    try {
      message = process(input.files[i], input, stop);
    } catch (...) {
      // What threw is a fault of the program, not of the file: the user is told so in
      // their language, and the run goes on with the next file.
      message = std::string(i18n::t("an internal fault stopped this file"));
    }
    if (message)
      failures.push_back(input.files[i].name + ": " + *message);
    else
      ++done;
    // The file's bytes are not needed again.
    std::vector<std::uint8_t>().swap(input.files[i].bytes);
  }
  if (stop.stop_requested()) return;
  const std::string summary =
      done == 1 ? std::string(i18n::t("1 file done"))
                : i18n::fmt(i18n::t("{n} files done"), {{"n", std::to_string(done)}});
  std::string report = std::string(shown(input.action, input.action.name)) + ": " + summary;
  if (!failures.empty()) {
    std::string list;
    for (const auto& line : failures) list += (list.empty() ? "" : "; ") + line;
    report += i18n::fmt(i18n::t("; failed: {list}"), {{"list", list}});
  }
  std::lock_guard lock(input.run->mutex);
  input.run->progress.done = input.run->progress.total;
  input.run->progress.message = std::move(report);
}

}  // namespace actions_ui

namespace {

// The file's name as text: its last component, invalid characters replaced.
std::string name_of(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_filename() ? files::valid_utf8(p.filename().string()) : std::string();
}

}  // namespace

void ActionWizard::start_selected() {
  const auto list = all();
  const folium_engine::actions::Action* action = nullptr;
  for (const auto& a : list)
    if (wizard_.selected && a.name == *wizard_.selected) {
      action = &a;
      break;
    }
  if (!action) return;
  pickers::DialogRequest request;
  request.title = i18n::fmt(i18n::t("Files for {name}"), {{"name", action->name}});
  request.multiple = true;
  request.filters = {{"PDF", {"pdf"}}};
  (void)dialogs_.ask_paths(pickers::AskKind::OpenFiles, request,
                           [this, action = *action](std::vector<std::string> paths) {
                             if (paths.empty()) return;
                             std::vector<actions_ui::InputFile> files;
                             for (const auto& path : paths) {
                               auto bytes = files::read_regular(path);
                               if (!bytes) {
                                 notices_.notify("Couldn't read {name}: {e}",
                                                 {{"name", name_of(path)}, {"e", i18n::describe(bytes.error())}});
                                 return;
                               }
                               files.push_back({name_of(path), std::move(*bytes)});
                             }
                             run_on(action, std::move(files));
                           });
}

void ActionWizard::run_on(folium_engine::actions::Action action,
                          std::vector<actions_ui::InputFile> files) {
  if (run_) {
    notices_.notify("An action is already running");
    return;
  }
  pickers::DialogRequest request;
  request.title = std::string(i18n::t("Choose a folder for the results"));
  (void)dialogs_.ask_path(
      pickers::AskKind::PickFolder, request,
      [this, action = std::move(action), files = std::move(files)](std::string folder) mutable {
        run_into(std::move(action), std::move(files), folder);
      });
}

void ActionWizard::run_into(folium_engine::actions::Action action,
                            std::vector<actions_ui::InputFile> files,
                            std::filesystem::path folder) {
  if (run_) {
    notices_.notify("An action is already running");
    return;
  }
  auto run = std::make_shared<actions_ui::SharedRun>();
  run->progress.total = files.size();
  const folium_engine::Session& session = documents_.session();
  actions_ui::RunInput input{
      std::move(files), std::move(action),     std::move(folder), i18n::current(), run,
      session.faults, session.javascript_off};
  auto started = jobs_.jobs().submit(
      "folium-action", [input = std::move(input)](const folium_engine::jobs::Token& stop) mutable {
        const auto shared = input.run;
        try {
          actions_ui::run_worker(std::move(input), stop);
        } catch (...) {
          // A fault outside the per-file guard: the run must still end.
          std::lock_guard lock(shared->mutex);
          shared->broken = true;
        }
        return true;
      });
  run_ = run;
  if (!started) {
    std::lock_guard lock(run->mutex);
    run->broken = true;
  }
  poll();
}

void ActionWizard::poll() {
  if (!run_) return;
  auto [broken, message, done, total] = actions_ui::take_poll(*run_);
  if (broken && !message) {
    run_.reset();
    notices_.notify("The action stopped before it finished.");
    return;
  }
  if (message) {
    run_.reset();
    // The worker wrote its report in the interface language it was given.
    notices_.notify(i18n::Text::already_translated(std::move(*message)));
    return;
  }
  const std::size_t t = std::max<std::size_t>(total, 1);
  const std::size_t d = std::min(done + 1, t);
  i18n::Text text = i18n::Text::filled("Running action… file {d} of {t}",
                                       {{"d", std::to_string(d)}, {"t", std::to_string(t)}});
  // Told again only when it changed, so that the notice is not made anew every frame.
  if (!notices_.showing(text.shown())) notices_.notify(std::move(text));
  notices_.repaint_after(0.2);
}

}  // namespace folium_ui
