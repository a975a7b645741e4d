// The comment commands: the comments list, stamps, the summary, hiding and flattening;
// each id beside its action. The commenting tools are the quick bar's (canvas/commands.cpp).

#include <array>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/family.hpp"

namespace folium_ui {

// Both run and register_commands read this one table, so a command is registered and dispatched
// from the same row. The table is static because the returned span points into it and must outlive
// the call. The array size is spelled out: a sixth row does not compile until the 5 is raised.
std::span<const CommentCommands::Entry> CommentCommands::entries() {
  static constexpr std::array<Entry, 5> kTable{{
      {{"comment.list", when::Document, "Comments panel", "message-square-text", "View"},
       &CommentCommands::show_list},
      {{"comment.stamp", when::Annotate, "Add a stamp", "stamp"}, &CommentCommands::stamp_tool},
      {{"comment.summarize", when::Document, "Summarize comments", "file-text"},
       &CommentCommands::summarize},
      {{"comment.hide_all", when::Document, "Hide all comments", "eye-off"},
       &CommentCommands::hide_all},
      {{"comment.flatten", when::ModifyComments, "Flatten comments", "layers"},
       &CommentCommands::flatten},
  }};
  return kTable;
}

bool CommentCommands::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view);
}

void CommentCommands::show_list(canvas::DocView*) { workspace_.show_panel(RightPanel::Comments); }

void CommentCommands::stamp_tool(canvas::DocView*) { workspace_.select_tool("stamp"); }

void CommentCommands::summarize(canvas::DocView*) { dialogs_.open("SummarizeComments"); }

// Toggles: comments shown now become hidden, and the other way round. When the view's document is
// not found, the request is to hide. The view is redrawn only if set_hide_comments returns true.
void CommentCommands::hide_all(canvas::DocView* view) {
  if (!view) return;
  const folium_engine::Document* doc = documents_.document(view->doc);
  const bool hide = doc == nullptr || !doc->render.hide_comments;
  if (documents_.set_hide_comments(view->doc, hide)) view->invalidate_content();
}

// Needs no view, since the edit goes straight to the documents service; the result of apply is
// dropped here.
void CommentCommands::flatten(canvas::DocView*) {
  (void)documents_.apply(folium_engine::Edit{folium_engine::Edit::Flatten{true, false}});
}

void CommentCommands::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui
