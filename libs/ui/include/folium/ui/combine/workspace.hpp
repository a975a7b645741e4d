#pragma once
// The combine workspace: the files to combine, the tab's state and its own undo history,
// the cards' pictures and the list's look, with the operations that change them and the
// page that draws them. Built from the narrow services: the application owns one, which
// registers its command and binds its settings itself.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "folium/ui/app/services.hpp"
#include "folium/ui/combine/actions.hpp"
#include "folium/ui/combine/model.hpp"
#include "folium/ui/combine/thumbs.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

class CombineWorkspace : services::Uses<services::Documents, services::Notices, services::Dialogs, services::Workspace>, public commands::FamilyTable<CombineWorkspace> {
 public:
  explicit CombineWorkspace(services::Services& services)
      : Uses(services) {}

  // The workspace's command.
  static std::span<const Entry> entries();
  // Adds the workspace's command to `registry`, and its settings, kept in its fields below.
  void register_commands(CommandRegistry& registry);
  void register_settings(settings::Registry& registry);

  // ---- State ----
  // The files to combine, top to bottom, and the tab's state.
  std::vector<combine_ui::CombineFile> files;
  combine_ui::CombineTab tab;
  combine_ui::ConflictPreview conflicts;
  // The pictures of the cards and the preview (combine/thumbs.cpp).
  combine_grid::Thumbs thumbs;
  bool view = false;  // false grid, true list
  float zoom = 1.0f;
  combine_ui::CombineColumns columns;

  // ---- Pictures (combine/thumbs.cpp) ----
  // The thumbnail pass: once a frame after drawing, before the active document's renders.
  void thumbs_frame(loom_ui::gui::Context& ctx);
  // One state per file (its first taken page), and the previewed file, page and state.
  std::vector<combine_grid::ThumbState> thumbnails() const;
  std::optional<std::tuple<std::string, std::uint64_t, combine_grid::ThumbState>> preview() const;

  // ---- Adding (combine/adding.cpp) ----
  // The workspace is what the central area shows: no document tab in front, the tab
  // open and current.
  bool showing() const;
  // Converts, assesses and appends the files as one undo step, then shows the tab.
  void stage_with(std::vector<combine_ui::Incoming> incoming);
  // The documents of these tab positions, with their unsaved changes.
  void add_open_documents(const std::vector<std::size_t>& tabs);
  // Asks for a folder ("file-picker" thread) and adds its files.
  void add_folder(bool subfolders);
  void add_folder_path(const std::filesystem::path& folder, bool subfolders);
  void ask_password(std::vector<std::uint64_t> ids, std::pair<float, float> at);
  // True when the password opened the source of at least one of the files.
  bool unlock(const std::vector<std::uint64_t>& ids, const std::string& password);
  // Picked paths read whole for combining, with their modification times.
  void add_paths(const std::vector<std::string>& paths);
  // Positions of the selected and of the expanded files, in list order.
  std::vector<std::size_t> selection() const;
  std::vector<std::size_t> expanded() const;

  // ---- Order and history (combine/history.cpp) ----
  combine_ui::Snapshot snapshot() const;
  void push_undo(combine_ui::Snapshot snapshot);
  void record();
  // One step of the workspace's own history (true: undo).
  void history_step(bool undo_step);
  void sort(combine_ui::SortKey key, bool ascending);
  void move_to_gap(std::set<std::uint64_t> ids, std::size_t gap);
  void put_parts(std::vector<combine_ui::Part> parts);

  // ---- Gestures and the combine (combine/apply.cpp, combine/running.cpp) ----
  // Applies one gesture, then joins the parts of one source that became neighbours.
  void apply(combine_ui::CombineAction action);
  // Combines the files that take part and opens "Combined.pdf"; the list stays on failure.
  void staged();
  void close_tab();
  // The field-name conflicts of each file, recomputed when the ids or passwords change.
  void refresh_conflicts();
  // Opens the workspace and puts it in front of the documents, as its command does.
  void show();

  // ---- The page (combine/page.cpp) ----
  // Draws the workspace into `area` and applies what the user did in this frame.
  void page(loom_ui::gui::Ui& area);
};

}  // namespace folium_ui

namespace folium_ui::settings {
// The family's keys, which `CombineWorkspace::register_settings` binds.
std::span<const Key> combine_keys();
}  // namespace folium_ui::settings
