#pragma once
// The redaction family: its commands beside their actions and what confirming its dialogs
// does. The object registers its commands itself; the dialogs made once for every
// application reach it through the application they are handed, by the function below;
// nothing else here sees the application.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/redaction/drafts.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

// Marking (a page tool, and the text selection at once), pages and search hits, the mark
// properties, applying and clearing the marks, and what Apply redactions, Remove hidden
// information and Sanitize do once confirmed. The settings new marks are made with are the
// properties dialog's draft in `drafts`.
class Redaction : services::Uses<services::Documents, services::Notices, services::Dialogs, services::Prefs, services::Workspace>, public commands::FamilyTable<Redaction, canvas::DocView*> {
 public:
  Redaction(services::Services& services, dialogs::DraftStore& drafts)
      : Uses(services), drafts_(drafts) {}

  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);

  // The family's commands with an action, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // The family's commands that are not built yet.
  static std::span<const commands::Declaration> not_built();

  // How a confirmed dialog hands its edit on: the dialog host's road, which tests watch.
  using Apply = std::function<bool(folium_engine::Edit)>;
  // Applies the active document's redaction marks and tells how many there were.
  void apply_marks(const Apply& apply);
  // Marks the pages Mark Page Range chose in the active document.
  void mark_pages(const Apply& apply);
  // Marks every hit of Find text and redact in the active document's pages as one step;
  // tells how many marks that made and whether some page holds glyphs without text.
  struct SearchTold {
    std::size_t count = 0;
    bool unsearchable = false;
  };
  SearchTold redact_search(const Apply& apply);
  // Opens Remove hidden information on the active document with only `kinds` ticked.
  void open_remove_hidden_on(std::span<const folium_redact::sanitize::Finding> kinds);
  // Removes the kinds of hidden information selected in `entries` that the scan found.
  void remove_hidden(std::span<const dialogs::HiddenEntry> entries, const Apply& apply);
  void sanitize(const Apply& apply);
  // Tells the user that the dialog's `operation` is not built yet.
  void not_built_yet(std::string_view operation);
  // Binds what confirming each redaction dialog does to this family.
  void bind_dialogs(dialogs::DialogBindings& bindings);

 private:
  void clear_marks(canvas::DocView* view);
  void mark(canvas::DocView* view);
  void properties(canvas::DocView* view);
  void apply_command(canvas::DocView* view);
  void pages_command(canvas::DocView* view);
  void search_command(canvas::DocView* view);
  void open_remove_hidden(canvas::DocView* view);
  void sanitize_command(canvas::DocView* view);

  // Applying the marks of a search looks for its words where the page text is not.
  struct Searched {
    folium_engine::DocId doc;
    std::vector<std::string> words;
    bool case_sensitive = false;
  };
  // The words of the last search that made marks, until the marks are applied.
  std::optional<Searched> searched_;
  dialogs::DraftStore& drafts_;
};

}  // namespace folium_ui
