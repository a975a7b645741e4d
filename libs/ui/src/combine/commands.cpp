// The combine workspace's command: showing the workspace.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/combine/workspace.hpp"

namespace folium_ui {

// Lists the workspace's commands in a static table, so the returned span stays valid after the
// call, and registers them against the workspace instance they act on.
std::span<const CombineWorkspace::Entry> CombineWorkspace::entries() {
  static constexpr Entry kTable[] = {
      {{"page.combine", when::Always, "Combine files…", "files", "File"}, &CombineWorkspace::show}};
  return kTable;
}

void CombineWorkspace::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui
