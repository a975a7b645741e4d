// Comparing the active document with an older version: the comparison as a job with its
// progress, the marks and the state it leaves, and what the Compare tab's choices do. Every
// step reads the documents again by their ids, so a document closed meanwhile ends it
// quietly.

#include "folium/ui/compare/family.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "folium/engine/compare_marks.hpp"
#include "folium/engine/comparing.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/job_progress.hpp"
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
  if (run_) {
    notices_.notify("A comparison is already running");
    return;
  }
  const folium_engine::Session& session = documents_.session();
  auto both = versions(session, *compare_old, *new_id, notices_);
  if (!both) return;
  auto shared = std::make_shared<Shared>();
  auto started = jobs_.jobs().submit(
      "folium-compare",
      [versions = std::move(*both), shared](const folium_engine::jobs::Token& stop) {
        const auto& [old_doc, new_doc] = versions;
        return folium_engine::compare_versions(
            old_doc, new_doc, 72, [&](std::size_t done, std::size_t total) {
              shared->total.store(total);
              shared->done.store(done);
              return !shared->cancel.load() && !stop.stop_requested();
            });
      },
      jobs_.waking());
  if (!started) {
    notices_.notify("Couldn't compare the files: {e}", {{"e", i18n::describe(started.error())}});
    return;
  }
  run_ = Run{std::move(shared), std::move(*started), *compare_old, *new_id};
  poll();
}

void Comparing::cancel() {
  if (run_) run_->shared->cancel.store(true);
}

std::optional<std::string> Comparing::running_on(folium_engine::DocId doc) const {
  if (!run_ || run_->new_doc != doc) return std::nullopt;
  if (run_->shared->cancel.load()) return std::string(i18n::t("Cancelling…"));
  const std::size_t total = std::max<std::size_t>(run_->shared->total.load(), 1);
  const std::size_t done = std::min(run_->shared->done.load(), total);
  return i18n::fmt(i18n::t("Comparing the versions… {pct}%"),
                   {{"pct", std::to_string(done * 100 / total)}});
}

void Comparing::poll() {
  std::optional<ProgressText> shown;
  if (run_) {
    if (auto found = run_->job.try_take()) {
      finish(std::move(*found));
    } else if (run_->job.failed()) {
      // The job threw or was dropped unrun: it left nothing to say but that.
      run_.reset();
      notices_.notify("Couldn't compare the files");
    } else {
      // The notice's bar gives the share done; the tab's band says it in its words.
      const std::size_t total = std::max<std::size_t>(run_->shared->total.load(), 1);
      const float fraction =
          static_cast<float>(std::min(run_->shared->done.load(), total)) / static_cast<float>(total);
      const std::string_view text =
          run_->shared->cancel.load() ? i18n::t("Cancelling…") : i18n::t("Comparing the versions…");
      shown = ProgressText{std::string(text), fraction, false};
      notices_.repaint_after(0.1);
    }
  }
  follow_progress(notices_, std::move(shown), shown_);
}

void Comparing::finish(std::expected<folium_engine::VersionsCompared, folium_engine::EditError> found) {
  const Run run = std::move(*run_);
  run_.reset();
  if (!found) {
    if (found.error().kind() == folium_engine::EditErrorKind::Cancelled)
      notices_.notify("Comparison cancelled");
    else
      notices_.notify_error(found.error());
    return;
  }
  // A version closed meanwhile leaves nothing to show the differences on.
  if (documents_.document(run.old_doc) == nullptr || documents_.document(run.new_doc) == nullptr) return;
  compare_ui::CompareState state_found;
  state_found.comparison = std::move(found->comparison);
  state_found.visual = std::move(found->visual);
  state_found.old_doc = run.old_doc;
  state_found.new_doc = run.new_doc;
  tabs_[run.new_doc].compare_marks = compare_ui::marks_of(state_found.comparison, state_found.visual);
  const std::size_t n = state_found.comparison.changes.size();
  state = std::move(state_found);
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

// The differences the tab lists, words and pictures, as comments on the newer version, one
// undo step; the edit goes to the active document, so only while that is the comparison's
// newer one.
void Comparing::mark_differences() {
  if (documents_.active() != state->new_doc) return;
  std::vector<folium_engine::Edit> marks =
      folium_engine::difference_marks(state->comparison, state->visual);
  const std::size_t n = marks.size();
  if (n != 0 && !documents_.apply(folium_engine::batch_of("Mark differences", std::move(marks))))
    return;
  if (n == 1)
    notices_.notify("Added 1 comment");
  else
    notices_.notify("Added {n} comments", {{"n", std::to_string(n)}});
}

// The report of what the tab lists, in the interface language: a new PDF the session
// makes, opened as any file is.
void Comparing::report() {
  const folium_engine::Session& session = documents_.session();
  const auto both = versions(session, state->old_doc, state->new_doc, notices_);
  if (!both) return;
  const auto& [old_doc, new_doc] = *both;
  const folium_engine::VersionsCompared found{state->comparison, state->visual};
  auto bytes = folium_engine::compare_report(found, old_doc.name, new_doc.name, new_doc.taken_at,
                                             &i18n::t);
  if (!bytes) {
    notices_.notify_error(bytes.error());
    return;
  }
  if (auto opened = documents_.open_bytes_as_tab("Compare Report.pdf", std::move(*bytes), std::nullopt);
      !opened)
    notices_.notify_error(opened.error());
}

}  // namespace folium_ui
