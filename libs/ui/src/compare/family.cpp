// Comparing the active document with an older version: running the comparison, the marks
// and the state it leaves, and what the Compare tab's choices do. Every step reads the
// documents again by their ids, so a document closed meanwhile ends it quietly.

#include "folium/ui/compare/family.hpp"

#include <optional>
#include <utility>

#include "folium/engine/compare_marks.hpp"
#include "folium/engine/comparing.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/shared/right_panel.hpp"

namespace folium_ui {

namespace {

using Versions = std::pair<folium_engine::Snapshot, folium_engine::Snapshot>;

// The older and the newer version as they stand, or nothing once the first that cannot be
// had is told.
std::optional<Versions> versions(const folium_engine::Session& session, folium_engine::DocId old_id,
                                 folium_engine::DocId new_id, services::Notices& notices) {
  auto old_doc = session.snapshot(old_id);
  if (!old_doc) {
    notices.notify_error(old_doc.error());
    return std::nullopt;
  }
  auto new_doc = session.snapshot(new_id);
  if (!new_doc) {
    notices.notify_error(new_doc.error());
    return std::nullopt;
  }
  return Versions{std::move(*old_doc), std::move(*new_doc)};
}

}  // namespace

std::vector<compare_ui::Candidate> Comparing::candidates() const {
  std::vector<compare_ui::Candidate> out;
  const auto active = documents_.active();
  for (const folium_engine::DocId id : documents_.tab_documents()) {
    if (active && id == *active) continue;
    if (const folium_engine::Document* doc = documents_.document(id)) out.push_back({id, doc->name});
  }
  return out;
}

void Comparing::run_compare() {
  const auto new_id = documents_.active();
  if (!new_id || !compare_old) return;
  const folium_engine::Session& session = documents_.session();
  const auto both = versions(session, *compare_old, *new_id, notices_);
  if (!both) return;
  const auto& [old_doc, new_doc] = *both;
  compare_ui::CompareState found;
  found.comparison = folium_engine::compare(old_doc, new_doc);
  // The pictures only add to the words: when they cannot be compared the words still are.
  found.visual = folium_engine::compare_visual(old_doc, new_doc, 72);
  found.old_doc = *compare_old;
  found.new_doc = *new_id;
  tabs_[*new_id].compare_marks = compare_ui::marks_of(found.comparison, found.visual);
  const std::size_t n = found.comparison.changes.size();
  state = std::move(found);
  workspace_.show_panel(RightPanel::Compare);
  if (n == 0)
    notices_.notify("The text is the same");
  else if (n == 1)
    notices_.notify("1 difference found");
  else
    notices_.notify("{n} differences found", {{"n", std::to_string(n)}});
}

std::function<void()> Comparing::tab(panels::Column& col, const theme::Tokens& tokens,
                                     canvas::DocView& view) {
  const auto asked = compare_ui::panel(col, tokens, state, view.doc);
  if (!asked) return {};
  return [this, action = *asked, &view] { carry_out(action, view); };
}

std::optional<std::uint64_t> Comparing::count(const canvas::DocView& view) const {
  if (!state || state->new_doc != view.doc) return std::nullopt;
  return state->comparison.changes.size();
}

bool Comparing::both_open() const {
  return state && documents_.document(state->old_doc) != nullptr &&
         documents_.document(state->new_doc) != nullptr;
}

void Comparing::carry_out(const compare_ui::CompareAction& action, canvas::DocView& view) {
  using Kind = compare_ui::CompareAction::Kind;
  if (!both_open() || view.doc != state->new_doc) return;
  switch (action.kind) {
    case Kind::Select: {
      const std::size_t words = state->comparison.changes.size();
      if (action.index < words) {
        state->selected = action.index;
        view.go_to_page(state->comparison.changes[action.index].new_side.page);
      } else if (action.index - words < state->visual.size()) {
        state->selected = action.index;
        view.go_to_page(state->visual[action.index - words].page);
      }
      return;
    }
    case Kind::MarkDifferences:
      mark_differences();
      return;
    case Kind::Report:
      report();
      return;
    case Kind::Close:
      state.reset();
      return;
  }
}

// The differences as comments on the newer version, one undo step; the edit goes to the
// active document, so only while that is the comparison's newer one.
void Comparing::mark_differences() {
  if (documents_.active() != state->new_doc) return;
  const folium_engine::Session& session = documents_.session();
  const auto both = versions(session, state->old_doc, state->new_doc, notices_);
  if (!both) return;
  const auto& [old_doc, new_doc] = *both;
  std::vector<folium_engine::Edit> marks =
      folium_engine::difference_marks(folium_engine::compare(old_doc, new_doc));
  const std::size_t n = marks.size();
  if (n != 0 && !documents_.apply(folium_engine::batch_of("Mark differences", std::move(marks))))
    return;
  if (n == 1)
    notices_.notify("Added 1 comment");
  else
    notices_.notify("Added {n} comments", {{"n", std::to_string(n)}});
}

// The report, a new PDF the session makes, opened as any file is.
void Comparing::report() {
  const folium_engine::Session& session = documents_.session();
  const auto both = versions(session, state->old_doc, state->new_doc, notices_);
  if (!both) return;
  const auto& [old_doc, new_doc] = *both;
  auto bytes = folium_engine::compare_report(old_doc, new_doc, session.queries);
  if (!bytes) {
    notices_.notify_error(bytes.error());
    return;
  }
  if (auto opened = documents_.open_bytes_as_tab("Compare Report.pdf", std::move(*bytes), std::nullopt);
      !opened)
    notices_.notify_error(opened.error());
}

}  // namespace folium_ui
