// Applying one edit to the active document and bringing its view up to date, committing
// typing in progress, and telling whether a tab holds work that closing would lose.

#include <algorithm>
#include <map>
#include <set>

#include "folium/ui/app/family_entries.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/run_edit.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/fill_sign/tool.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/engine/edit_effects.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/annot/annot.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/edit_text/family.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/edit_label.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/canvas/notice_bars.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/family.hpp"

namespace folium_ui {

namespace {

using FieldList = std::vector<folium_render::inspect::Field>;

// Widgets by field name, in their order.
std::map<std::string, std::vector<const folium_render::inspect::Field*>> by_name(
    const FieldList& fields) {
  std::map<std::string, std::vector<const folium_render::inspect::Field*>> out;
  for (const auto& f : fields) out[f.name].push_back(&f);
  return out;
}

// Marks the pages of every field that differs, and records changed values.
void compare_fields(const FieldList& before, const FieldList& after, canvas::DocView& view) {
  const auto old_fields = by_name(before);
  const auto new_fields = by_name(after);
  std::set<std::uint64_t> pages;
  const auto pages_of = [&pages](const std::vector<const folium_render::inspect::Field*>& w) {
    for (const auto* f : w)
      if (f->page) pages.insert(*f->page);
  };
  const auto note_values = [&view](const std::string& name,
                                   const std::vector<const folium_render::inspect::Field*>& w) {
    for (const auto* f : w)
      if (f->page) view.render.changed_values.emplace_back(name, *f->page);
  };
  for (const auto& [name, widgets] : new_fields) {
    const auto old = old_fields.find(name);
    if (old == old_fields.end()) {
      pages_of(widgets);
      note_values(name, widgets);
      continue;
    }
    const bool same = old->second.size() == widgets.size() &&
                      std::equal(widgets.begin(), widgets.end(), old->second.begin(),
                                 [](const auto* a, const auto* b) { return *a == *b; });
    if (same) continue;
    pages_of(widgets);
    pages_of(old->second);
    const bool values_differ =
        old->second.size() != widgets.size() ||
        !std::equal(widgets.begin(), widgets.end(), old->second.begin(),
                    [](const auto* a, const auto* b) { return a->value == b->value; });
    if (values_differ) note_values(name, widgets);
  }
  for (const auto& [name, widgets] : old_fields)
    if (!new_fields.contains(name)) pages_of(widgets);
  for (const auto p : pages) view.page_changed(p);
}

std::string code_point(char32_t c) { return "U+" + folium_fonts::code_point_digits(c); }

// After a new comment: select the newest one on its page (not a reply) and bring it into
// sight; a new empty highlight opens its text entry. Freehand strokes with the drawing tool
// select nothing, so the next stroke can follow.
void select_new_comment(canvas::DocView& view, comments::CommentView& tools,
                        const std::vector<folium_render::inspect::Annotation>& annotations,
                        const folium_annot::NewAnnotation& added,
                        const std::optional<std::string>& comment_tool) {
  if (added.shape.get<folium_annot::Shape::Ink>() && comment_tool == "ink") {
    view.selected_comment.reset();
    return;
  }
  std::optional<std::uint64_t> newest;
  for (const auto& a : annotations)
    if (a.page == added.page && !a.in_reply_to && (!newest || a.index > *newest)) newest = a.index;
  tools.reveal_selection = true;
  if (!newest) {
    view.selected_comment.reset();
    return;
  }
  view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{added.page, *newest};
  const auto* markup = added.shape.get<folium_annot::Shape::TextMarkup>();
  const bool highlight = markup && markup->kind == folium_annot::MarkupKind::Highlight;
  if (highlight && added.contents.empty() &&
      (!tools.comment_entry || tools.comment_entry->text.empty()))
    tools.comment_entry = comments::CommentEntry{added.page, *newest, {}};
}

// Whether the edit only fills in form fields (a batch: each of its edits), what a
// certification for form filling and signing permits.
bool fills_in_only(const folium_engine::Edit& edit) {
  if (const auto* batch = edit.get_if<folium_engine::Edit::Batch>())
    return std::all_of(batch->edits.begin(), batch->edits.end(),
                       [](const folium_engine::Edit& inner) { return fills_in_only(inner); });
  return folium_engine::traits_of(edit).need == folium_engine::Need::Fill;
}

}  // namespace

bool FoliumApp::apply_edit(folium_engine::Edit edit, Refusal refusal) {
  const auto tab = active_document();
  if (!tab) return false;
  const folium_engine::DocId id = tabs[*tab]->view.doc;
  // A certification that permits no changes is broken by the first change, one that permits
  // form filling and signing only by the first other change: the user is asked before it is
  // made, and the edit waits for the answer in the prompt.
  const auto* certified = session.get(id);
  const std::uint8_t level = certified ? canvas::guarding_certification(*certified) : 0;
  if (level != 0 && (level == 1 || !fills_in_only(edit)) &&
      !document_files_of(*this).tab_notices()[id].certified_change_confirmed) {
    if (!dialog_host.certified_change)
      dialog_host.certified_change =
          dialogs::CertifiedChange{id, std::move(edit), refusal == Refusal::ReasonOnly, level};
    return false;
  }
  // A comment typed in the composer hands the pages back to Select once it is made.
  const bool typed_comment = std::exchange(comment_tools_of(*this, id).just_created, false);
  const folium_engine::Label label = edit.label();
  std::optional<FieldList> fields_before;
  std::uint64_t pages_before = 0;
  bool xfa_before = false;
  if (const auto* doc = session.get(id)) {
    fields_before = doc->info.fields;
    pages_before = doc->info.pages.size();
    xfa_before = doc->xfa_report != nullptr;
  }
  auto applied = session.apply(id, edit.clone());
  if (!applied) {
    if (refusal == Refusal::ReasonOnly) {
      notify_error(applied.error());
      return false;
    }
    const std::string e = edit.get_if<folium_engine::Edit::MoveObjects>()
                              ? i18n::describe_refused_move(applied.error())
                              : i18n::describe(applied.error());
    notify("{label} failed: {e}", {{"label", i18n::edit_label(label)}, {"e", e}});
    return false;
  }
  folium_engine::Document* doc = session.get_mut(id);
  if (doc == nullptr || *tab >= tabs.size()) return true;
  canvas::DocView& view = tabs[*tab]->view;
  const std::uint64_t pages = doc->info.pages.size();

  drag_preview::after_edit(fill_tools_of(*this, id).signature_drag, edit, doc->generation);

  // What the view follows comes from the edit's traits.
  const folium_engine::EditEffects effects = folium_engine::effects_of(edit, pages);

  // A font loaded into the page the line editor is on becomes one of the editor's families.
  if (auto& editor = edit_view_of(*this, view.doc).line_editor;
      effects.font_page && ctx != nullptr && editor && editor->page == *effects.font_page)
    editor->source_fonts = edit_text_ui::install_source_fonts(*ctx, *doc, editor->page);

  // Repaint.
  using folium_engine::Redraw;
  if (effects.redraw == Redraw::Page && effects.page) {
    view.page_changed(*effects.page);
  } else if (effects.redraw == Redraw::Fields) {
    if (fields_before && pages == pages_before && !xfa_before && !doc->xfa_report)
      compare_fields(*fields_before, doc->info.fields, view);
    else
      view.document_changed(doc->info);
  } else {
    view.document_changed(doc->info);
  }
  if (view.page_count != pages) view.page_count = pages;

  // Selection: the pages the edit put in place, and the comment it added or removed.
  if (effects.placed_pages) view.selected_pages = *effects.placed_pages;
  using folium_engine::CommentChange;
  if (effects.comments == CommentChange::Added && effects.added_comment) {
    select_new_comment(view, comment_tools_of(*this, id), doc->info.annotations,
                       *effects.added_comment, tools_of(*this).comment_tool);
  } else if (effects.comments == CommentChange::Removed) {
    view.selected_comment.reset();
  }

  // Tool.
  canvas::PageTools& tools = tools_of(*this);
  if (typed_comment && !tools.keep_tool_selected) canvas::choose_select(*this);
  if (tools.tool_finished) {
    tools.tool_finished = false;
    if (!tools.keep_tool_selected) tools.active_page_tool = PageTool::None;
  }

  // Characters the fonts cannot draw.
  if (!doc->text_notices.empty()) {
    const auto& first = doc->text_notices.front();
    std::string c;
    folium_cos::utf8::append_utf8(c, first.character);
    const std::string code = code_point(first.character);
    if (first.field)
      notify(
          "This field's font can't draw “{c}” ({code}), so Folium shows ? in its "
          "place. The value is saved, and other PDF viewers redraw the field from "
          "it.",
          {{"c", c}, {"code", code}});
    else
      notify(
          "The fonts Folium writes with can't draw “{c}” ({code}), so it shows as ? "
          "in every PDF viewer. The text is saved.",
          {{"c", c}, {"code", code}});
  }

  script_console_of(*this).handle(id, std::exchange(doc->script_output, {}), js_ui::RunBy::Document);
  return true;
}

// Typing in a form field is committed before the document is saved, closed or flattened:
// the active tab's through its edit queue, another tab's straight into its document.
bool FoliumApp::commit_typing_in(folium_engine::DocId id) {
  const auto it = std::find_if(views_of(tabs).begin(), views_of(tabs).end(),
                               [id](const canvas::DocView& v) { return v.doc == id; });
  if (it == views_of(tabs).end()) return true;
  const auto tab = static_cast<std::size_t>(it - views_of(tabs).begin());
  // Applies what was typed; false, with the user told why, when the document refuses it.
  const auto apply_typed = [&](auto edit) {
    const folium_engine::Label label = edit.label();
    auto applied = session.apply(id, std::move(edit));
    if (!applied)
      notify("{label} failed: {e}",
             {{"label", i18n::edit_label(label)}, {"e", i18n::describe(applied.error())}});
    return applied.has_value();
  };
  const auto show_changed = [&] {
    if (const auto* now = session.get(id)) tabs[tab]->view.document_changed(now->info);
  };
  // A Fill & Sign text being typed goes in first, as its own mark.
  if (auto& box = fill_tools_of(*this, id).type_box) {
    if (auto edit = fill_sign::commit(*box, comment_prefs_of(*this).author)) {
      if (!apply_typed(std::move(*edit))) return false;
      show_changed();
    }
    box.reset();
  }
  if (active_document() == tab) return commit_form_typing();
  const folium_engine::Document* doc = session.get(id);
  forms_ui::FormView& form = form_view_of(*this, id);
  if (!form.focus || doc == nullptr || !doc->fields) return true;
  auto edit = forms_ui::draft_edit(*form.focus, *doc->fields);
  if (!edit) return true;
  if (!apply_typed(std::move(*edit))) return false;
  form_view_of(*this, id).focus.reset();
  show_changed();
  return true;
}

bool FoliumApp::commit_form_typing() {
  const auto tab = active_document();
  if (!tab) return true;
  canvas::DocView& view = tabs[*tab]->view;
  const folium_engine::Document* doc = session.get(view.doc);
  forms_ui::FormView& form = form_view_of(*this, view.doc);
  if (form.focus && doc != nullptr && doc->fields) forms_ui::commit(view, form, *doc->fields);
  // A value committed earlier and still waiting goes in too.
  if (!view.queued_edit || !view.queued_edit->get_if<folium_engine::Edit::SetFieldValue>())
    return true;
  return apply_queued_edit(*tab);
}

bool FoliumApp::has_unsaved_work(std::size_t tab) const {
  if (tab >= tabs.size()) return false;
  const auto* doc = session.get(tabs[tab]->view.doc);
  if (doc == nullptr) return false;
  if (doc->modified) return true;
  if (const auto* fill = fill_tools_of(*this).find(tabs[tab]->view.doc); fill && fill->type_box)
    return true;
  // Typed text not yet applied is work; a style change alone is not.
  if (const auto* edit = text_editing_of(*this).tabs().find(tabs[tab]->view.doc);
      edit && edit->line_editor && edit->line_editor->text != edit->line_editor->applied_text)
    return true;
  const forms_ui::FormView* form = forms_of(*this).filling().find(tabs[tab]->view.doc);
  return form != nullptr && form->focus && doc->fields &&
         forms_ui::draft_edit(*form->focus, *doc->fields).has_value();
}

}  // namespace folium_ui
