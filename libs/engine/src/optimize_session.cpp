// The optimize job: made on the session's thread from a copy of the document, run anywhere.

#include <algorithm>

#include "errors.hpp"
#include "folium/engine/optimizer.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/organize/dedupe.hpp"

namespace folium_engine {

namespace optimizer {

float OptimizeStage::fraction() const {
  switch (kind) {
    case Kind::RemovingUserData: return 0.0f;
    case Kind::Images:
      // With no images the division below would be by zero. The value matches a finished Images
      // stage and CleaningUp, so the bar doesn't step back afterwards.
      if (total == 0) return 0.8f;
      return 0.05f + 0.75f * static_cast<float>(std::min(done, total)) / static_cast<float>(total);
    case Kind::CleaningUp: return 0.8f;
    case Kind::Merging: return 0.85f;
    case Kind::Writing: return 0.9f;
  }
  return 0.0f;
}

namespace {

// Any kind other than Images is shown as CleaningUp, so a kind added to the optimizer needs its
// own case here to be told apart.
OptimizeStage from(const folium_optimize::Stage& s) {
  if (s.kind == folium_optimize::Stage::Kind::Images)
    return {OptimizeStage::Kind::Images, s.done, s.total};
  return {OptimizeStage::Kind::CleaningUp, 0, 0};
}

// Every object of the copy with its current generation, for the merging of twins.
std::vector<folium_cos::object::ObjRef> all_objects(const Store& store) {
  std::vector<folium_cos::object::ObjRef> refs;
  const auto numbers = store.object_numbers();
  refs.reserve(numbers.size());
  for (const std::uint32_t num : numbers) refs.push_back({num, store.generation(num)});
  return refs;
}

}  // namespace

// Uses the job up: the steps change its document in place, so it can't be run twice. When report
// returns false at a stage boundary, the work ends with Cancelled and no bytes are returned.
std::expected<OptimizeReport, EditError> OptimizeJob::work(const Reporter& report) && {
  const auto cancelled = [] { return std::unexpected(EditError(EditError::Cancelled{})); };
  if (!report({OptimizeStage::Kind::RemovingUserData})) return cancelled();
  OptimizeReport out;
  if (!hidden.empty()) {
    auto removed = folium_redact::sanitize::remove_hidden(document, hidden);
    if (!removed) return std::unexpected(EditError::Redact{std::move(removed.error())});
    out.removed = std::move(*removed);
  }
  // The callback hands report's answer to the optimizer, whose own Cancelled error is turned below
  // into the same EditError as a stop between stages.
  auto counts = folium_optimize::optimize_with_progress(
      document, settings, [&](const folium_optimize::Stage& s) { return report(from(s)); });
  if (!counts) {
    if (counts.error().kind() == folium_optimize::OptimizeErrorKind::Cancelled) return cancelled();
    return std::unexpected(EditError::Optimize{std::move(counts.error())});
  }
  out.counts = *counts;
  if (!report({OptimizeStage::Kind::Merging})) return cancelled();
  // Listed after the optimizer has run, so the references match the store as the merging finds it.
  const auto refs = all_objects(document);
  out.merged = folium_organize::dedupe::dedupe_resources(document, refs, false);
  if (!report({OptimizeStage::Kind::Writing})) return cancelled();
  // Two results are nested here: the outer one fails with a fault caught by guard, the inner one
  // with the writer's own error. Both must be checked before the bytes are taken.
  auto written = guard([&] { return folium_cos::writer::write_full(document, options); });
  if (!written) return std::unexpected(errors::write_failed(Reason::fault(written.error())));
  if (!*written) return std::unexpected(errors::write_failed(Reason::cos(written->error())));
  out.bytes = folium_cos::bytes::make_buffer(std::move(**written));
  return out;
}

}  // namespace optimizer

std::expected<optimizer::OptimizeJob, EditError> Session::optimize_job(
    DocId id, const folium_optimize::OptimizeSettings& settings,
    std::vector<folium_redact::sanitize::Hidden> hidden) {
  Document* doc = get_mut(id);
  if (!doc) return std::unexpected(errors::no_such_document());
  // Whether the file is signed decides: the signatures are waited for (read alone, for a
  // job's document).
  if (signed_now(*this, *doc)) return std::unexpected(errors::signed_needs_incremental());
  if (!doc->editor) return std::unexpected(errors::cannot_edit(doc->edit_error));
  // If no time can be had, the options are built without a date and the job still goes ahead.
  const auto t = now();
  return optimizer::OptimizeJob{
      doc->editor->store.clone(), std::move(hidden),
      detail::write_options(t ? std::optional(folium_cos::writer::pdf_date(*t)) : std::nullopt),
      settings};
}

// Runs the whole job at once on the calling thread. The reporter always answers true, so it never
// asks for a stop; the move is needed because work can be called only on an rvalue.
std::expected<OptimizeReport, EditError> Session::optimized_bytes(
    DocId id, const folium_optimize::OptimizeSettings& settings,
    std::vector<folium_redact::sanitize::Hidden> hidden) {
  auto job = optimize_job(id, settings, std::move(hidden));
  if (!job) return std::unexpected(job.error());
  return std::move(*job).work([](const optimizer::OptimizeStage&) { return true; });
}

}  // namespace folium_engine
