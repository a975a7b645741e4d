// What code running while the window is drawn leaves in a tab's view (one queued edit,
// one pending action), applied at the frame's two queue steps; and undo and redo.

#include <algorithm>
#include <utility>

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/i18n/edit_label.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/canvas/tools.hpp"

namespace folium_ui {

namespace {

using editing::PendingAction;

// The newest comment on the page that is not a reply.
std::optional<std::uint64_t> newest_comment(
    const std::vector<folium_render::inspect::Annotation>& annotations, std::uint64_t page) {
  std::optional<std::uint64_t> newest;
  for (const auto& a : annotations)
    if (a.page == page && !a.in_reply_to && (!newest || a.index > *newest)) newest = a.index;
  return newest;
}

// The command a page action stands for: running it gives the same answer the menu gives.
std::string_view page_command(PendingAction::Kind kind, bool cut) {
  using K = PendingAction::Kind;
  switch (kind) {
    case K::InsertFromFile:
      return "page.insert";
    case K::ReplacePages:
      return "page.replace";
    case K::Extract:
      return "page.extract";
    case K::Split:
      return "page.split";
    case K::CopyPages:
      return cut ? "page.cut" : "page.copy";
    case K::PastePages:
      return "page.paste";
    default:
      return {};
  }
}

}  // namespace

bool FoliumApp::apply_queued_edit(std::size_t tab) {
  // Edits apply to the active tab, so only its queue is taken.
  if (tab >= tabs.size() || active_document() != tab) return true;
  canvas::DocView& view = tabs[tab]->view;
  if (!view.queued_edit) return true;
  folium_engine::Edit edit = std::move(*std::exchange(view.queued_edit, std::nullopt));
  const std::optional<std::uint64_t> select_page =
      std::exchange(comment_tools_of(*this, view.doc).select_new_comment, {});
  std::optional<forms_ui::Focus> saved = std::exchange(form_view_of(*this, view.doc).committed, {});
  const auto* fill = edit.get_if<folium_engine::Edit::SetFieldValue>();
  const bool own_fill = fill != nullptr && saved && fill->name == saved->name;
  const folium_engine::DocId id = view.doc;

  const bool applied = apply_edit(std::move(edit));
  if (tab >= tabs.size() || tabs[tab]->view.doc != id) return applied;
  canvas::DocView& after = tabs[tab]->view;
  forms_ui::FormView& form = form_view_of(*this, id);

  if (!applied) {
    // The refused value comes back in its editor, so that the typing is not lost.
    if (own_fill) {
      saved->grab_focus = true;
      form.focus = std::move(*saved);
    }
    return false;
  }
  const folium_engine::Document* doc = session.get(id);
  // An editor open again on the field shows what formatting and calculation made of it.
  if (own_fill && form.focus && form.focus->name == saved->name &&
      form.focus->text == saved->text && doc != nullptr && doc->fields) {
    if (const auto* field = forms_ui::find_field(*doc->fields, saved->name)) {
      form.focus->selection = field->value;
      form.focus->text = field->value.empty() ? std::string() : field->value.front();
    }
  }
  if (select_page && doc != nullptr) {
    const auto newest = newest_comment(doc->info.annotations, *select_page);
    if (newest)
      after.selected_comment = std::pair<std::uint64_t, std::uint64_t>{*select_page, *newest};
    else
      after.selected_comment.reset();
    comment_tools_of(*this, id).reveal_selection = true;
    tools_of(*this).active_page_tool = PageTool::None;
  }
  return true;
}

bool FoliumApp::process_pending_edits() {
  const auto tab = active_document();
  if (!tab) return true;
  // An edit or action left for a document whose page reads are still being made waits for
  // them where it is, so that the window never waits for them.
  if (const auto* doc = session.get(tabs[*tab]->view.doc); doc && doc->reads_pending())
    return true;
  // A reset of a form whose layout is owed waits so for the new pages: its fields are still
  // those of the rows laid out before, which would reset other rows' data or none.
  if (const auto* doc = session.get(tabs[*tab]->view.doc);
      doc && doc->relayout_owed && tabs[*tab]->view.queued_edit &&
      tabs[*tab]->view.queued_edit->get_if<folium_engine::Edit::ResetForm>() != nullptr)
    return true;
  const bool applied = apply_queued_edit(*tab);
  if (!applied) queued_commands.clear();
  if (*tab >= tabs.size()) return applied;
  // What the object selection had to say this frame is told like any other notice.
  if (auto said = std::exchange(edit_view_of(*this, tabs[*tab]->view.doc).objects.notice,
                                std::nullopt))
    notify(i18n::Text::already_translated(std::move(*said)));
  std::optional<PendingAction> action = std::exchange(tabs[*tab]->view.pending_action, {});
  if (!action) return applied;

  using K = PendingAction::Kind;
  switch (action->kind) {
    case K::Save:
      (void)saving::save_view(*this, *tab, false);
      break;
    case K::InsertFromFileAt:
      pages_of(*this).insert_from_file_at(action->position);
      break;
    default:
      if (const auto id = page_command(action->kind, action->flag); !id.empty())
        (void)execute(id);
      break;
  }
  return applied;
}

void FoliumApp::undo() {
  if (combine_of(*this).showing()) {
    combine_of(*this).history_step(true);
    return;
  }
  history_step(true);
}

void FoliumApp::redo() {
  if (combine_of(*this).showing()) {
    combine_of(*this).history_step(false);
    return;
  }
  history_step(false);
}

void FoliumApp::history_step(bool undo_step) {
  const auto tab = active_document();
  if (!tab) return;
  const folium_engine::DocId id = tabs[*tab]->view.doc;
  auto stepped = undo_step ? session.undo(id) : session.redo(id);
  if (!stepped) {
    notify_error(std::move(stepped.error()));
    return;
  }
  canvas::DocView& view = tabs[*tab]->view;
  if (const folium_engine::Document* doc = session.get(id)) {
    view.document_changed(doc->info);
    view.page_count = doc->info.pages.size();
  }
  view.selected_comment.reset();
  const std::string label = i18n::edit_label(*stepped);
  if (undo_step)
    notify("Undid {label}", {{"label", label}});
  else
    notify("Redid {label}", {{"label", label}});
}

}  // namespace folium_ui
