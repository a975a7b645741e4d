/*
 * Carries out control requests on the Window and puts the results into JSON or an error text.
 * Nothing is read back from open_path or execute themselves, so opening a file is judged
 * afterwards by the window's tabs, prompt and notice, while a command is tested with can_run
 * beforehand.
 */
#include "folium/ui/control/host.hpp"

#include <sys/stat.h>

#include "folium/ui/command_table.hpp"
#include <nlohmann/json.hpp>
#include "folium/ui/control/params.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::control {

using nlohmann::json;

Reply Host::set(std::string_view name, std::string_view value) {
  if (auto done = window_.set_option(name, value); !done)
    return std::unexpected(done.error());
  return json{{"set", std::string(name)}, {"value", std::string(value)}};
}

Reply Host::open(const std::string& path) {
  // c_str() below would end at an embedded NUL and so name another file.
  if (path.empty() || path.find('\0') != std::string::npos)
    return std::unexpected("couldn't open " + json_quoted(path) + ": not a file name");
  // A folder, a pipe or a device would block or never end the read on the UI thread.
  struct stat st {};
  // A failed stat is no error here: the path goes on to open_path, and a notice from the window
  // can then become the reply.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return std::unexpected("couldn't open " + path + ": not a regular file");
  const std::size_t tabs = window_.tab_count();
  // A file a tab already shows: that tab comes to the front, as opening it anew does.
  if (const auto shown = window_.tab_of_file(path)) {
    // Opening a shown file anew adds no tab, so the count test below would not see it as opened.
    window_.open_path(path);
    return json{{"open", path}, {"password_prompt", false}, {"tab", *shown}};
  }
  window_.open_path(path);
  const bool prompt = window_.password_prompt();
  // With 3 tabs before, a fourth tab or a password prompt counts as opened.
  if (window_.tab_count() > tabs || prompt)
    return json{{"open", path}, {"password_prompt", prompt}};
  if (auto notice = window_.notice()) return std::unexpected(std::move(*notice));
  return std::unexpected("couldn't open " + path);
}

bool Host::quit(loom_ui::gui::Context& ctx) {
  for (std::size_t tab = 0; tab < window_.tab_count(); ++tab)
    if (window_.has_unsaved_work(tab)) {
      // The first tab with unsaved work is enough: the question is raised once, and false tells
      // the caller that the window has not been closed.
      window_.ask_before_closing_window();
      ctx.request_repaint();
      return false;
    }
  window_.close_window();
  return true;
}

Reply Host::command(std::string_view id) {
  const folium_ui::commands::CommandSpec* spec = nullptr;
  for (const auto& entry : commands::table())
    if (entry.id == id) {
      spec = &entry;
      break;
    }
  if (spec == nullptr)
    return std::unexpected("unknown command " + json_quoted(id) + " (see ui.commands)");
  if (!window_.can_run(*spec))
    return std::unexpected(std::string(id) + " is disabled right now");
  window_.execute(spec->id);
  return json{{"ran", std::string(id)}};
}

json Host::commands() const {
  json list = json::array();
  for (const auto& entry : commands::table()) {
    json item;
    item["enabled"] = window_.can_run(entry);
    item["id"] = std::string(entry.id);
    item["label"] = std::string(entry.label);
    item["menu"] = entry.menu ? json(std::string(*entry.menu)) : json(nullptr);
    std::string shortcut = entry.shortcut ? entry.shortcut->label(false) : std::string();
    item["shortcut"] = shortcut.empty() ? json(nullptr) : json(std::move(shortcut));
    list.push_back(std::move(item));
  }
  // This entry is not read from the table: dispatch sends ui.dock to dock_method, past can_run,
  // hence the fixed enabled.
  list.push_back(json{{"enabled", true},
                      {"id", "ui.dock"},
                      {"label", "Arrange Panel"},
                      {"params",
                       "action, or operation/panel; move: target/zone/before; "
                       "float/moveFloating: rect; resizeSplit: path/size; setStackOpen: open; "
                       "resizeStack: height"}});
  return json{{"commands", std::move(list)}};
}

}  // namespace folium_ui::control
