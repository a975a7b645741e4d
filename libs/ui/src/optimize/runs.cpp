// A smaller copy of the active document: the run on the jobs service, its stage as progress
// with a Cancel, and the copy offered for saving with a report of the sizes.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/job_progress.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/i18n/counts.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/optimize/optimize_ui.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_ui::optimize_ui {

using folium_engine::optimizer::OptimizeStage;
using i18n::fmt;
using i18n::t;

// From 1024 bytes up the size is shown with one decimal in steps of 1024, so 1536 is written as
// "1.5 KB" and 3145728 as "3.0 MB". Smaller sizes keep their exact count.
std::string size_text(std::uint64_t bytes) {
  if (bytes < 1024) return i18n::byte_count(bytes);
  char text[64];
  if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024);
  else
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return folium_ui::decimals::shown(text);
}

// The fraction never falls as the run passes through the stages in the order of the cases: 0, then
// 0.05 to 0.8 across the images, then 0.8, 0.85 and 0.9. It stops short of 1, because poll drops
// the progress once the outcome is there.
ProgressText progress_of(const OptimizeStage& stage, bool cancel) {
  std::string text;
  float fraction = 0;
  switch (stage.kind) {
    case OptimizeStage::Kind::RemovingUserData:
      text = t("Optimizing… removing user data");
      break;
    case OptimizeStage::Kind::Images: {
      // The reported count is of images done, while the text names the one in hand: 0 done of 4
      // reads "image 1 of 4". The cap keeps 4 done of 4 from reading "image 5 of 4". The fraction
      // uses the plain count, so 2 of 4 gives 0.05 + 0.375 = 0.425.
      const std::uint64_t total = std::max<std::uint64_t>(stage.total, 1);
      const std::uint64_t done = std::min(stage.done + 1, total);
      text = fmt(t("Optimizing… image {d} of {t}"),
                 {{"d", std::to_string(done)}, {"t", std::to_string(total)}});
      // A file without images stands where the images end.
      fraction = stage.total == 0
                     ? 0.8f
                     : 0.05f + 0.75f * static_cast<float>(std::min(stage.done, stage.total)) /
                                   static_cast<float>(stage.total);
      break;
    }
    case OptimizeStage::Kind::CleaningUp:
      text = t("Optimizing… cleaning up");
      fraction = 0.8f;
      break;
    case OptimizeStage::Kind::Merging:
      text = t("Optimizing… merging identical objects");
      fraction = 0.85f;
      break;
    case OptimizeStage::Kind::Writing:
      text = t("Optimizing… writing the copy");
      fraction = 0.9f;
      break;
  }
  // A pending cancel replaces the stage's text but keeps its fraction, so the bar stays where it
  // was until the job stops.
  if (cancel) return {std::string(t("Cancelling…")), fraction, false};
  return {std::move(text), fraction, true};
}

// Only the last extension is cut: "a.b.pdf" becomes "a.b (reduced).pdf". A name without a dot is
// kept whole, and the result ends in .pdf either way.
std::string copy_name(std::string_view name, Origin origin) {
  const auto dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  return std::string(stem) + (origin == Origin::Preset ? " (reduced).pdf" : " (optimized).pdf");
}

// The early return keeps a zero size out of the division and a larger copy out of the unsigned
// subtraction, which would wrap.
std::uint64_t percent_smaller(std::uint64_t before, std::uint64_t after) {
  if (before == 0 || after >= before) return 0;
  // Whole numbers throughout: (before - after) × 100 / before, a remainder of exactly half
  // going to the even quotient.
  const unsigned __int128 scaled = static_cast<unsigned __int128>(before - after) * 100;
  // The product needs 128 bits, since a 64-bit one could overflow for huge sizes. The quotient is
  // at most 100, so narrowing it loses nothing.
  auto q = static_cast<std::uint64_t>(scaled / before);
  // Doubling the remainder compares it with half of before without fractions. From 200 to 197
  // bytes, 300 / 200 gives 1 with remainder 100, an exact half on an odd quotient, so 2. From 200
  // to 199 the quotient is 0, even, and stays 0.
  const unsigned __int128 r2 = (scaled % before) * 2;
  if (r2 > before || (r2 == before && q % 2 == 1)) ++q;
  return q;
}

// The text is put straight after the closing bracket of the saved notice, hence the leading "; ",
// as in "; 3 images optimized, 1 item discarded". It is empty for a preset run or when both counts
// are zero.
std::string detail_of(const folium_engine::OptimizeReport& report, Origin origin) {
  if (origin == Origin::Preset) return {};
  std::vector<std::string> parts;
  const std::uint64_t images = report.counts.images_downsampled + report.counts.images_recompressed;
  if (images > 0)
    parts.push_back(fmt(i18n::trn(i18n::current(), images, "{n} image optimized", "{n} images optimized"),
                        {{"n", std::to_string(images)}}));
  std::uint64_t items = 0;
  for (const auto& found : report.removed) items += found.count;
  if (items > 0)
    parts.push_back(fmt(i18n::trn(i18n::current(), items, "{n} item discarded", "{n} items discarded"),
                        {{"n", std::to_string(items)}}));
  if (parts.empty()) return {};
  std::string out = "; " + parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) out += ", " + parts[i];
  return out;
}

}  // namespace folium_ui::optimize_ui

namespace folium_ui {

using optimize_ui::Origin;
using optimize_ui::Outcome;

void OptimizeRuns::reduce_file_size() {
  start(Origin::Preset, folium_optimize::OptimizeSettings::reduce_file_size(), {});
}

void OptimizeRuns::start(Origin origin, const folium_optimize::OptimizeSettings& settings,
                         std::vector<folium_redact::sanitize::Hidden> hidden) {
  // Typing still open is committed before the job is made from the document; if that fails,
  // nothing starts.
  if (!documents_.commit_typing()) return;
  const auto id = documents_.active();
  if (!id) return;
  // A set progress_ marks a run in hand. There is one for the whole object, so a run on one
  // document also holds back a run on another.
  if (progress_) {
    notices_.notify("Optimization is already running");
    return;
  }
  // A job that can't be made goes through save as a failed outcome, so it gets the same notice as
  // a failure during the run.
  auto job = documents_.optimize_job(*id, settings, std::move(hidden));
  if (!job) {
    save(*id, origin, std::unexpected(std::move(job.error())));
    return;
  }
  // The job and this object share ownership, so the job can still write its stage after poll has
  // let go of progress_.
  auto progress = std::make_shared<optimize_ui::OptimizeProgress>();
  auto started = jobs_.jobs().submit(
      "folium-optimize", [job = std::move(*job), progress](const folium_engine::jobs::Token& stop) mutable {
        // The stage goes to the window; a stop asked there or by the service ends the job.
        return std::move(job).work([&](const folium_engine::optimizer::OptimizeStage& stage) {
          // The same mutex guards the stage and the cancel flag. Returning false asks the work to
          // stop, so a cancel is noticed only when the next stage is reported.
          std::lock_guard lock(progress->mutex);
          progress->stage = stage;
          return !progress->cancel && !stop.stop_requested();
        });
      });
  if (!started) {
    notices_.notify("Couldn't optimize the file: {e}", {{"e", i18n::describe(started.error())}});
    return;
  }
  // These are set only after a successful submit, so a refused one leaves no run marked. The
  // document and origin are kept because another document may be active by the time the outcome
  // arrives.
  progress_ = std::move(progress);
  job_ = std::move(*started);
  doc_ = *id;
  origin_ = origin;
  poll();
}

// This only raises the flag. progress_ stays set until poll sees the job end, so no new run can
// start before then, and a job that finishes before noticing the flag still has its copy offered.
void OptimizeRuns::cancel() {
  if (!progress_) return;
  std::lock_guard lock(progress_->mutex);
  progress_->cancel = true;
}

void OptimizeRuns::poll() {
  std::optional<ProgressText> shown;
  if (progress_) {
    if (auto outcome = job_.try_take()) {
      progress_.reset();
      if (!*outcome && outcome->error().kind() == folium_engine::EditErrorKind::Cancelled)
        notices_.notify("Optimization cancelled");
      else
        save(doc_, origin_, std::move(*outcome));
    } else if (job_.failed()) {
      // The job threw or was dropped unrun: it left no outcome to say.
      progress_.reset();
      notices_.notify("Couldn't optimize the file");
    } else {
      // The stage and flag are copied out under the lock, so the job isn't held up while the text
      // is built.
      folium_engine::optimizer::OptimizeStage stage;
      bool cancel = false;
      {
        std::lock_guard lock(progress_->mutex);
        stage = progress_->stage;
        cancel = progress_->cancel;
      }
      shown = optimize_ui::progress_of(stage, cancel);
      notices_.repaint_after(0.05);
    }
  }
  // This is reached whether or not a run is in hand; without one, shown is empty.
  follow_progress(notices_, std::move(shown), shown_);
}

void OptimizeRuns::save(folium_engine::DocId doc, Origin origin, Outcome outcome) {
  const folium_engine::Document* document = documents_.document(doc);
  // A document closed meanwhile takes nothing, and says nothing.
  if (document == nullptr) return;
  if (!outcome) {
    notices_.notify("Couldn't optimize the file: {e}", {{"e", i18n::describe(outcome.error())}});
    return;
  }
  const std::uint64_t before = document->bytes ? document->bytes->size() : 0;
  // The dialog's callback runs after outcome is gone, so it takes its own handle on the bytes,
  // with the old size and the detail text.
  const folium_cos::bytes::Buffer bytes = outcome->bytes;
  const std::uint64_t after = bytes ? bytes->size() : 0;
  // Only a preset run drops a copy that didn't shrink, equal size included. A copy made with
  // chosen settings is offered even when larger, and write_copy then reports it as not smaller.
  if (origin == Origin::Preset && after >= before) {
    notices_.notify("This file is already as small as it can be made ({size}). No copy was saved.",
                    {{"size", optimize_ui::size_text(before)}});
    return;
  }
  pickers::DialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = optimize_ui::copy_name(document->name, origin);
  // A refusal (another dialog open, no picker) is told by the broker.
  (void)dialogs_.ask_save_for(doc, request,
                              [this, bytes, before, detail = optimize_ui::detail_of(*outcome, origin)](
                                  std::string path) { write_copy(path, bytes, before, detail); });
}

void OptimizeRuns::write_copy(const std::string& path, const folium_cos::bytes::Buffer& bytes,
                              std::uint64_t before, const std::string& detail) {
  // A missing buffer is written as an empty file, and the size reported below is that of the data
  // actually written.
  const std::span<const std::uint8_t> data = bytes ? bytes->span() : std::span<const std::uint8_t>{};
  if (auto written = editing::write_atomically(path, data); !written) {
    notices_.notify("Couldn't write {path}: {e}", {{"path", path}, {"e", i18n::describe(written.error())}});
    return;
  }
  const std::uint64_t after = data.size();
  const std::string from = optimize_ui::size_text(before), to = optimize_ui::size_text(after);
  if (after < before)
    notices_.notify("Saved {place}: {before} → {after} ({pct}% smaller){detail}",
                    {{"place", path},
                     {"before", from},
                     {"after", to},
                     {"pct", std::to_string(optimize_ui::percent_smaller(before, after))},
                     {"detail", detail}});
  else
    notices_.notify("Saved {place}: {before} → {after} (not smaller){detail}",
                    {{"place", path}, {"before", from}, {"after", to}, {"detail", detail}});
}

}  // namespace folium_ui
