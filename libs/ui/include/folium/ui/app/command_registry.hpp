#pragma once
// The actions of the command table's ids, registered by the family each belongs to: an
// id either has an action or is marked as not built yet (it reaches the one stand-in
// that says so). A family adds its ids in its own `register_*_commands`; the list of
// those calls is in app/command_registry.cpp.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "folium/ui/forward.hpp"

namespace folium_ui {
namespace canvas {
struct DocView;
}  // namespace canvas

// What a command does: on the application, with the active tab's view (none on the home
// tab).
using CommandAction = std::function<void(FoliumApp&, canvas::DocView*)>;

class CommandRegistry {
 public:
  // Registering an id a second time is a programming error: the first registration
  // stays and the id is listed in `duplicates`.
  void add(std::string_view id, CommandAction action);
  void not_built(std::string_view id);

  // The id's action; none for an id without one (not built, or unknown).
  const CommandAction* action(std::string_view id) const;
  bool has_action(std::string_view id) const { return action(id) != nullptr; }
  bool is_not_built(std::string_view id) const;
  // How many ids are registered (with an action or marked not built).
  std::size_t size() const { return entries_.size(); }
  // The ids registered more than once, in the order the repeats came.
  const std::vector<std::string>& duplicates() const { return duplicates_; }

 private:
  struct Entry {
    CommandAction action;  // empty for an id marked not built
  };
  bool claim(std::string_view id);
  // Ids are looked up by view without making a string.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
  std::vector<std::string> duplicates_;
};

// Every family's registrations, made once on first use.
const CommandRegistry& command_registry();

// The families' registrations (each in its own folder).
void register_app_commands(CommandRegistry& registry);
void register_canvas_commands(CommandRegistry& registry);
void register_chrome_commands(CommandRegistry& registry);
void register_panel_commands(CommandRegistry& registry);
void register_page_commands(CommandRegistry& registry);
void register_comment_commands(CommandRegistry& registry);
void register_form_commands(CommandRegistry& registry);
void register_document_commands(CommandRegistry& registry);
void register_home_commands(CommandRegistry& registry);
void register_combine_commands(CommandRegistry& registry);
void register_script_commands(CommandRegistry& registry);
void register_action_commands(CommandRegistry& registry);
void register_content_commands(CommandRegistry& registry);
void register_security_commands(CommandRegistry& registry);
void register_redaction_commands(CommandRegistry& registry);
void register_sign_commands(CommandRegistry& registry);
void register_fill_sign_commands(CommandRegistry& registry);
void register_a11y_commands(CommandRegistry& registry);
void register_measure_commands(CommandRegistry& registry);
void register_export_commands(CommandRegistry& registry);
void register_optimize_commands(CommandRegistry& registry);
void register_ocr_commands(CommandRegistry& registry);
void register_compare_commands(CommandRegistry& registry);
void register_print_commands(CommandRegistry& registry);

// Which arm a command id of the table reaches: its own action, or the stand-in for an
// operation not built yet.
namespace command_arms {
bool has_action(std::string_view id);
bool not_built(std::string_view id);
}  // namespace command_arms

}  // namespace folium_ui
