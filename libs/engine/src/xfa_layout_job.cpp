/*
 * Lets a form be laid out on a copy while the document stays in the session. owed_layout clones
 * the editor's store and notes the generation, run lays the clone out, and take_relayout swaps the
 * result in only if the document is still at that generation. take_layout does the same for a
 * whole document, which must also be unmodified. The generation is what joins the stages, so the
 * caller has to hand back the one it was given.
 */
#include "folium/engine/xfa_layout_job.hpp"

#include <utility>

#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/engine/xfa_notes.hpp"
#include "folium/engine/xfa_runner.hpp"

namespace folium_engine {

bool take_layout(Document& shown, std::uint64_t at, Document laid) {
  if (shown.generation != at || shown.modified || !shown.layout_owed) return false;
  // The new document takes over the id and moves one generation on: from 4 it becomes 5, with
  // autosaved_generation at 5 too, so the layout alone does not look like an unsaved change.
  laid.id = shown.id;
  laid.generation = shown.generation + 1;
  laid.autosaved_generation = laid.generation;
  laid.layout_owed = false;
  shown = std::move(laid);
  return true;
}

Relaid OwedLayout::run(const std::function<bool(std::size_t pages)>& watch) && {
  // The result starts as an error, which stands if the layout faults inside the guard; only a
  // layout that ends well replaces it with the store.
  Relaid out{std::unexpected(folium_feature::AnyError(folium_xfa::XfaError::not_xfa())), {}};
  auto ran = guard([&] {
    const std::uint32_t first_added = store_.next_number;
    return xfa::lay_out_again(store_, *form_, first_added, watch ? &watch : nullptr, out.said);
  });
  if (!ran) {
    out.said.push_back(js::Line::note(xfa::RunnerNote::relayout_faulted(std::move(ran.error()))));
    return out;
  }
  if (*ran) {
    out.store = std::unexpected(std::move(**ran));
    return out;
  }
  out.store = std::move(store_);
  return out;
}

std::optional<OwedLayout> owed_layout(Session& session, DocId id) {
  Document* doc = session.get_mut(id);
  if (doc == nullptr || !doc->relayout_owed) return std::nullopt;
  if (!doc->editor || !doc->template_) {
    // With no editor or no template there is nothing to lay out, so the debt is cancelled rather
    // than reported again.
    doc->relayout_owed = false;
    return std::nullopt;
  }
  OwedLayout owed(doc->editor->store.clone(), doc->template_);
  owed.id = id;
  owed.generation = doc->generation;
  return owed;
}

RelayoutTaken take_relayout(Session& session, DocId id, std::uint64_t at, Relaid laid) {
  Document* doc = session.get_mut(id);
  if (doc == nullptr || !doc->editor) return RelayoutTaken::Stale;
  if (doc->generation != at) return RelayoutTaken::Stale;
  doc->relayout_owed = false;
  Editor& editor = *doc->editor;
  if (!laid.store) {
    doc->script_output.errors.push_back(js::Line::note(std::move(laid.store.error())));
    doc->script_output.errors.insert(doc->script_output.errors.end(),
                                     std::make_move_iterator(laid.said.begin()),
                                     std::make_move_iterator(laid.said.end()));
    // The data the edit wrote would be saved under the pages laid out before it: the edit
    // goes, as it would have had the layout been made inside it.
    if (editor.state == doc->relayout_state && !editor.undo.empty())
      if (session.undo(id)) editor.redo.pop_back();
    return RelayoutTaken::Failed;
  }
  // The previous store now sits in laid.store, from where a failed refresh puts it back together
  // with the old state number.
  std::swap(editor.store, *laid.store);
  const std::uint64_t before = editor.state;
  editor.new_state();
  if (const std::optional<EditError> failure =
          detail::SessionSteps::refresh_step(session, *doc, Scope::Full, nullptr)) {
    std::swap(editor.store, *laid.store);
    editor.state = before;
    auto again = guard([&] { return detail::SessionSteps::refresh(session, *doc); });
    if (!again || !*again) detail::SessionSteps::show_released(session, *doc);
    doc->script_output.errors.push_back(js::Line::note(*failure));
    return RelayoutTaken::Failed;
  }
  doc->modified = !editor.at_saved();
  doc->generation += 1;
  for (auto& line : laid.said) doc->script_output.console.push_back(std::move(line));
  return RelayoutTaken::Taken;
}

}  // namespace folium_engine
