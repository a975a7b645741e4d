// Undo and redo: whole object stores change places between the document and its two
// stacks; no edit is ever run backwards.

#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"

namespace folium_engine {
namespace {

enum class Direction { Undo, Redo };

}  // namespace

static std::expected<Label, EditError> step_history(Session& session, DocId id,
                                                    Direction direction) {
  Document* found = session.get_mut(id);
  if (!found) return std::unexpected(EditError::no_such_document());
  Document& doc = *found;
  // The wait comes before the swaps below, while the editor still holds the store that was there.
  session.await_reads(doc);
  doc.text_notices.clear();
  const EditError empty = direction == Direction::Undo ? EditError(EditError::NothingToUndo{})
                                                       : EditError(EditError::NothingToRedo{});
  // A document without an editor has no history and gets the same answer as an empty stack.
  if (!doc.editor) return std::unexpected(empty);
  Editor& editor = *doc.editor;
  auto& from = direction == Direction::Undo ? editor.undo : editor.redo;
  auto& to = direction == Direction::Undo ? editor.redo : editor.undo;
  if (from.empty()) return std::unexpected(empty);

  UndoItem step = std::move(from.back());
  from.pop_back();
  // Swapping turns the step into its own inverse: it now holds what was current, so pushing it on
  // the other stack is all that redo needs after an undo, and the other way round.
  std::swap(editor.store, step.store);
  std::swap(editor.keys, step.keys);
  std::swap(editor.state, step.state);
  std::swap(doc.relayout_owed, step.layout_owed);
  // Ties the owed layout to the state just put back; take_relayout compares the two before it
  // drops an edit whose layout failed.
  if (doc.relayout_owed) doc.relayout_state = editor.state;
  // Label and scope are copied out first because the step is moved away below.
  const Label label = step.label;
  const Scope scope = step.scope;
  to.push_back(std::move(step));
  detail::adopt_keys(doc);

  const std::optional<EditError> failure =
      detail::SessionSteps::refresh_step(session, doc, scope, nullptr);
  if (failure) {
    detail::SessionSteps::show_released(session, doc);
    return std::unexpected(*failure);
  }
  // Back at the state the file holds, nothing is left to save.
  doc.modified = !editor.at_saved();
  // A new generation makes a layout begun before this step stale when it comes back.
  doc.generation += 1;
  return label;
}

std::expected<Label, EditError> Session::undo(DocId id) {
  return step_history(*this, id, Direction::Undo);
}
std::expected<Label, EditError> Session::redo(DocId id) {
  return step_history(*this, id, Direction::Redo);
}

}  // namespace folium_engine
