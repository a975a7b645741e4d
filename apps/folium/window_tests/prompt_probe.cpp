// A test program: the real program with a hook after every frame's logic, so the window
// tests can reach the prompts that only a person's work or a document's link brings up.
//
// With QUIRE_PROBE_EDIT=1 it gives the first open document an unsaved change of its
// title, once, and logs "edited".
//
// With QUIRE_PROBE_LINK=<address> it asks, once the document is open, to open that
// address as a document's link would, and logs "link asked".
//
// While a prompt shows, it logs the centre of each of its buttons once, in window points
// and size ("button Save at 812 431 70 32"), so the tests can click them with real input.

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/run_edit.hpp"
#include "folium/engine/run_edit_ctx.hpp"
#include "folium/engine/session.hpp"
#include "folium/platform/log.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "glfw_shell.hpp"
#include "startup.hpp"

namespace {

void log(const std::string& line) { folium_platform::log::info("folium::probe", line); }

struct Probe {
  bool edit = false;
  std::string link;
  bool edited = false;
  bool linked = false;
  std::set<std::string> shown;
  std::map<std::string, loom_ui::gui::Rect> last;

  void operator()(folium_ui::FoliumApp& app, folium::Frame& frame) {
    const auto tab = app.active_document();
    if (edit && !edited && tab) {
      edited = app.apply_edit(folium_engine::Edit{folium_engine::Edit::SetInfo{"Title", "Probe"}});
      log(edited ? std::string("edited")
                 : "edit refused: " + app.notice.text.value_or(std::string("(no message)")));
      edited = true;
    }
    if (!link.empty() && !linked && tab && app.later_frame) {
      app.dialog_host.link_request = folium_ui::LinkRequest{link, folium_ui::LinkSource::Link};
      linked = true;
      log("link asked");
      frame.gui.request_repaint();
    }
    // A prompt's buttons are logged each time it shows, once they stand still (the
    // prompt slides in).
    bool any = false;
    std::map<std::string, loom_ui::gui::Rect> now;
    for (const auto& node : frame.gui.registry().last_frame()) {
      if (node.role != loom_ui::gui::Role::Button) continue;
      if (node.label != "Save" && node.label != "Don't save" && node.label != "Cancel" &&
          node.label != "Open link" && node.label != "Open email app")
        continue;
      any = true;
      const auto& b = node.bounds;
      now[node.label] = b;
      const auto before = last.find(node.label);
      if (before == last.end() || before->second.x0 != b.x0 || before->second.y0 != b.y0 ||
          before->second.x1 != b.x1 || before->second.y1 != b.y1)
        continue;
      if (!shown.insert(node.label).second) continue;
      log("button " + node.label + " at " + std::to_string(int((b.x0 + b.x1) / 2)) + " " +
          std::to_string(int((b.y0 + b.y1) / 2)) + " " + std::to_string(int(b.width())) + " " +
          std::to_string(int(b.y1 - b.y0)));
    }
    last = std::move(now);
    if (!any) shown.clear();

    // Frames go on while the probe runs, so it sees every prompt the frames draw.
    frame.gui.request_repaint_after(0.1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  Probe probe;
  const char* edit = std::getenv("QUIRE_PROBE_EDIT");
  probe.edit = edit != nullptr && std::string(edit) == "1";
  if (const char* link = std::getenv("QUIRE_PROBE_LINK")) probe.link = link;
  auto shell = folium::make_glfw_shell(
      [probe](folium::StartupState& state) { return folium::probed_folium_creator(state, probe); });
  return folium::main(args, *shell);
}
