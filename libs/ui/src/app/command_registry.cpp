// The command registry and the one list of the families' registrations.

#include "folium/ui/app/command_registry.hpp"

#include <utility>

namespace folium_ui {

bool CommandRegistry::claim(std::string_view id) {
  if (entries_.contains(id)) {
    duplicates_.emplace_back(id);
    return false;
  }
  return true;
}

void CommandRegistry::add(std::string_view id, CommandAction action) {
  if (claim(id)) entries_.emplace(std::string(id), Entry{std::move(action)});
}

void CommandRegistry::not_built(std::string_view id) {
  if (claim(id)) entries_.emplace(std::string(id), Entry{});
}

const CommandAction* CommandRegistry::action(std::string_view id) const {
  const auto found = entries_.find(id);
  if (found == entries_.end() || !found->second.action) return nullptr;
  return &found->second.action;
}

bool CommandRegistry::is_not_built(std::string_view id) const {
  const auto found = entries_.find(id);
  return found != entries_.end() && !found->second.action;
}

const CommandRegistry& command_registry() {
  static const CommandRegistry registry = [] {
    CommandRegistry r;
    register_app_commands(r);
    register_canvas_commands(r);
    register_chrome_commands(r);
    register_panel_commands(r);
    register_page_commands(r);
    register_comment_commands(r);
    register_form_commands(r);
    register_document_commands(r);
    register_home_commands(r);
    register_combine_commands(r);
    register_script_commands(r);
    register_action_commands(r);
    register_content_commands(r);
    register_security_commands(r);
    register_redaction_commands(r);
    register_sign_commands(r);
    register_fill_sign_commands(r);
    register_a11y_commands(r);
    register_measure_commands(r);
    register_export_commands(r);
    register_optimize_commands(r);
    register_ocr_commands(r);
    register_compare_commands(r);
    register_print_commands(r);
    return r;
  }();
  return registry;
}

}  // namespace folium_ui
