#pragma once
// The actions of the command table's ids, registered by the family each belongs to beside
// the command's declaration (command_table.hpp): an id either has an action or is marked
// as not built yet (it reaches the one stand-in that says so). Each application makes its
// own registry once its families exist: a family adds its ids by its own
// `register_commands`, its actions bound to the family itself, and the composition root
// calls each family's once (app/app.cpp).

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "folium/ui/command_table.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui {
namespace canvas {
struct DocView;
}  // namespace canvas
namespace dialogs {
class DraftStore;
}  // namespace dialogs
namespace services {
struct Services;
}  // namespace services

// What a command does, with the active tab's view (none on the home tab); the family's
// own state and services are bound in when it registers.
using CommandAction = std::function<void(canvas::DocView*)>;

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
  // An id whose action opens a screen that cannot do the command's work yet (a dialog
  // still without the fields it needs): it runs, but the tool lists do not call it ready.
  void unfinished(std::string_view id);
  // Whether running the id does its work: it has an action that is not marked unfinished.
  bool does_work(std::string_view id) const;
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
  std::vector<std::string> unfinished_;
};

// A family object keeps its commands as a table of entries, each an `id` and the member
// `action` that carries it out. Runs the entry of `id` on `family` with `args`; false for
// an id the table lacks.
template <class Family, class Entry, class... Args>
bool run_family_command(Family& family, std::span<const Entry> table, std::string_view id,
                        Args&&... args) {
  for (const Entry& entry : table) {
    if (entry.id != id) continue;
    (family.*entry.action)(std::forward<Args>(args)...);
    return true;
  }
  return false;
}

// Adds every id of a family's table to `registry`, each bound to its member on `family`:
// given the id and the view, the view alone or nothing, as the member takes them.
template <class Family, class Entry>
void add_family_commands(CommandRegistry& registry, Family& family, std::span<const Entry> table) {
  for (const Entry& entry : table)
    registry.add(entry.id, [&family, id = entry.id, action = entry.action](canvas::DocView* view) {
      using Action = decltype(action);
      if constexpr (std::is_invocable_v<Action, Family&, std::string_view, canvas::DocView*>)
        (family.*action)(id, view);
      else if constexpr (std::is_invocable_v<Action, Family&, canvas::DocView*>)
        (family.*action)(view);
      else
        (family.*action)();
    });
}

// The PDF/A command opens the standards family's dialog; the check and its report are the
// accessibility family's.
class Standards;
class Accessibility;
void register_a11y_commands(CommandRegistry& registry, services::Services& services,
                            Standards& standards, Accessibility& accessibility);
// Protecting asks for the permissions password first where the document withholds
// permissions (`request_unlock`, given the command to run once they are lifted, none for
// none), and starts the protect dialog's draft afresh in `drafts`.
using UnlockRequest = std::function<void(std::optional<std::string> command)>;
void register_security_commands(CommandRegistry& registry, services::Services& services,
                                UnlockRequest request_unlock, dialogs::DraftStore& drafts);
// Their declarations, for the command table.
void declare_compare_commands(commands::Declarations& out);
void declare_optimize_commands(commands::Declarations& out);
void declare_a11y_commands(commands::Declarations& out);
void declare_security_commands(commands::Declarations& out);

}  // namespace folium_ui
