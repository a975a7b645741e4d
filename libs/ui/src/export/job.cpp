// The export job: made from the Export dialog's options for the active document, given
// its folder by the folder dialog, then run as a "folium-export" job that writes one image
// per page, the pages' text or the embedded pictures and leaves its last message in the
// progress slot. The worker touches no open document: it works from the job's source.

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/export/export_ui.hpp"
#include "folium/ui/export/family.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/engine/protection.hpp"

namespace folium_ui::export_ui {

namespace {

using i18n::fmt;
using i18n::t;
using Exporter = folium_engine::exporting::Exporter;

// Takes text already in the user's language, such as write_file's message; the overload below
// first describes an engine error and then comes here.
std::string stopped(std::string_view error) {
  return fmt(t("Export stopped: {e}"), {{"e", error}});
}
std::string stopped(const folium_engine::exporting::ExportError& error) {
  return stopped(i18n::describe(error));
}

// Zero takes the plural wording, so a document without matching pictures ends with "Exported 0
// images" rather than an error.
std::string images_written(std::size_t n) {
  if (n == 1) return std::string(t("Exported 1 image"));
  return fmt(t("Exported {n} images"), {{"n", std::to_string(n)}});
}

// What one mode wrote, or the message it stopped with; none when asked to stop.
std::optional<std::string> page_images(ExportJob& job, const std::stop_token& stop) {
  Exporter exporter = Exporter::from_source(job.source);
  const std::uint64_t total = job.pages.size();
  for (std::size_t k = 0; k < job.pages.size(); ++k) {
    // A stop takes effect only between pages: the page in hand is finished first, and files
    // already written stay in the folder. The same goes for an error further down.
    if (stop.stop_requested()) return std::nullopt;
    // `k` counts finished pages, so while the third of ten is drawn the slot says 2 of 10. The
    // last step to 10 is made by `run` along with the final message.
    report(*job.progress, total, k, std::nullopt);
    const std::size_t page = job.pages[k];
    auto image = exporter.image(page, job.dpi, job.format, job.quality);
    if (!image) return stopped(image.error());
    // Page indices count from 0 but file names from 1: stem "report", page 4 and format 1 give
    // "report_page_5.jpg".
    const std::string name = job.stem + "_page_" + std::to_string(page + 1) + "." +
                             std::string(image_extension(job.format));
    if (auto error = write_file(job.folder, name, *image)) return stopped(*error);
  }
  return images_written(job.pages.size()) + resolution_note(job);
}

std::optional<std::string> page_text(ExportJob& job) {
  report(*job.progress, job.pages.size(), 0, std::nullopt);
  Exporter exporter = Exporter::from_source(job.source);
  // All pages go through one call, so progress stays at 0 until `run` sets it to the total, and
  // there is no point at which a stop request is looked at.
  auto text = exporter.text_of(job.pages);
  if (!text) return stopped(text.error());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
  if (auto error = write_file(job.folder, job.stem + ".txt", {bytes, text->size()}))
    return stopped(*error);
  if (job.pages.size() == 1) return std::string(t("Exported the text of 1 page"));
  return fmt(t("Exported the text of {n} pages"), {{"n", std::to_string(job.pages.size())}});
}

std::optional<std::string> pictures(ExportJob& job, const std::stop_token& stop) {
  // The extraction is a single call as well; a stop request is noticed only afterwards, between
  // the files being written.
  report(*job.progress, job.pages.size(), 0, std::nullopt);
  auto found = folium_engine::exporting::extract_images(job.source, job.pages, job.min_pixels);
  if (!found) return stopped(found.error());
  std::size_t number = 0;
  for (const auto& image : found->images) {
    if (stop.stop_requested()) return std::nullopt;
    // One running number covers the whole export and starts at 1, whichever page a picture comes
    // from.
    const std::string name = folium_engine::exporting::image_file_name(job.stem, ++number, image);
    if (auto error = write_file(job.folder, name, image.bytes)) return stopped(*error);
  }
  std::string message = images_written(found->images.size());
  if (found->left_out > 0)
    message += fmt(t(" ({s} not exported: {first})"),
                   {{"s", std::to_string(found->left_out)},
                    {"first", found->first_left_out ? i18n::describe(*found->first_left_out)
                                                    : std::string()}});
  return message;
}

}  // namespace

std::string_view image_extension(std::uint8_t format) {
  switch (format) {
    case 0: return "png";
    case 1: return "jpg";
    default: return "tif";
  }
}

// Replaces the whole value under the lock, so passing no message also clears an earlier one. The
// lock is needed because the worker writes the slot while other threads may read it.
void report(ExportSlot& slot, std::uint64_t total, std::uint64_t done,
            std::optional<std::string> message) {
  std::lock_guard lock(slot.lock);
  slot.value = ExportProgress{done, total, std::move(message)};
}

// Returns nothing on success and a finished message on failure, so callers test for an error, not
// for success.
std::optional<std::string> write_file(const std::filesystem::path& folder, const std::string& name,
                                      std::span<const std::uint8_t> bytes) {
  const std::filesystem::path path = folder / name;
  if (auto written = editing::write_atomically(path.string(), bytes); !written)
    return fmt(t("{name}: {e}"), {{"name", name}, {"e", i18n::describe(written.error())}});
  return std::nullopt;
}

std::string resolution_note(const ExportJob& job) {
  // Works out per page the scale it can be drawn at, in pixels per point (72 points to the inch),
  // and reports pages falling short of the request. For a 612 by 792 page and r = 1200, the
  // request is 16.67; the side limit gives 8192 / 792 = 10.34 and the area limit 11.49. The page
  // is drawn at 10.34 * 72 = 744.7, so the note says 744.
  const double r = folium_engine::exporting::kept_dpi(job.dpi);
  const float requested = static_cast<float>(r / 72.0);
  std::size_t count = 0;
  float lowest = std::numeric_limits<float>::infinity();
  for (const std::size_t page : job.pages) {
    // A page with no recorded size is taken to reach the full resolution and is never counted.
    float used = static_cast<float>(r);
    if (page < job.source.page_sizes.size()) {
      // Sides below 1 are raised to 1, which keeps the divisions below from dividing by zero.
      const float w = std::max(job.source.page_sizes[page][0], 1.0F);
      const float h = std::max(job.source.page_sizes[page][1], 1.0F);
      const float largest = std::min(8192.0F / std::max(w, h), std::sqrt(64'000'000.0F / (w * h)));
      float scale = std::min(requested, largest);
      // Written as a negation so that NaN is caught along with zero and negative scales.
      if (!(scale > 0) || !std::isfinite(scale))
        scale = std::max(largest, std::numeric_limits<float>::min());
      used = scale * 72.0F;
    }
    // The half-dpi margin absorbs the rounding of dividing by 72 and multiplying back in float;
    // without it a page drawn at full size could be counted.
    if (used < r - 0.5) {
      ++count;
      lowest = std::min(lowest, used);
    }
  }
  if (count == 0) return {};
  return fmt(t(" ({n} at {dpi} dpi, the largest size they can be drawn at)"),
             {{"n", std::to_string(count)},
              {"dpi", std::to_string(static_cast<long long>(std::floor(lowest)))}});
}

void run(ExportJob& job, const std::stop_token& stop) {
  // Every message the worker builds is in the language of the window when it started.
  const i18n::Lang before = i18n::current();
  // Set before the export functions run, because they translate their messages as they go; put
  // back at the end so the worker's thread doesn't keep it.
  i18n::set_current(job.language);
  std::optional<std::string> message;
  switch (job.mode) {
    case 0: message = page_images(job, stop); break;
    case 1: message = page_text(job); break;
    default: message = pictures(job, stop); break;
  }
  // No message means the job was asked to stop: the slot keeps its last progress and gets no final
  // message.
  if (message) {
    const std::string last = fmt(t("{msg} to {dir}"), {{"msg", *message}, {"dir", job.folder_text}});
    std::lock_guard lock(job.progress->lock);
    if (job.progress->value) {
      ExportProgress& value = *job.progress->value;
      // Brings the count to its end however the job finished. After ten page images the last
      // report said 9 of 10, and this makes it 10 of 10; a failure on page three ends there too.
      value.done = std::max(value.done, value.total);
      value.final_message = last;
    } else {
      job.progress->value = ExportProgress{0, 0, last};
    }
  }
  i18n::set_current(before);
}

}  // namespace folium_ui::export_ui

namespace folium_ui {

using export_ui::ExportJob;
using i18n::t;

void ExportFamily::launch(ExportJob job, const std::string& folder) {
  job.folder = std::filesystem::path(folder);
  job.folder_text = folder;
  job.language = i18n::current();
  // Copied before `job` is moved into the task below, after which its own pointer can't be relied
  // on. The worker and the window then share the slot, so it lives as long as either needs it.
  std::shared_ptr<ExportSlot> slot = job.progress;
  auto started = jobs_.jobs().submit(
      "folium-export", [job = std::move(job)](const folium_engine::jobs::Token& token) mutable {
        export_ui::run(job, token);
        return true;
      });
  if (!started) {
    // Returns without touching `progress_`, so the progress of an earlier job stays in place.
    notices_.notify("Export stopped: {e}", {{"e", i18n::describe(started.error())}});
    return;
  }
  // An earlier job still writes into its own slot, which nobody reads any more.
  progress_ = std::move(slot);
}

void ExportFamily::start(export_ui::ExportPage kind) {
  const auto id = documents_.active();
  if (!id) return;
  const canvas::DocView* view = documents_.view(*id);
  const folium_engine::Document* doc = documents_.document(*id);
  if (view == nullptr || doc == nullptr) return;
  // Page images, text and pictures copy the content out as much as copying does.
  if (const auto security = doc->security_summary();
      security && !security->full_access && (security->permissions & 16u) == 0) {
    // Reached only when a summary exists, full access is absent and the permission bit is clear.
    // It comes before the folder dialog, so no folder is asked for in vain.
    notices_.notify("The document's security settings don't allow exporting its content");
    return;
  }
  // Held by shared pointer because the folder callback outlives this call. Pages, source and
  // options are all taken now, so later changes to the dialog's options don't reach a job waiting
  // for its folder.
  auto job = std::make_shared<ExportJob>();
  job->pages = options_.pages.pages(doc->info.pages.size());
  // Ends without a notice; the dialog already disables Export when no pages are selected.
  if (job->pages.empty()) return;
  job->source = doc->export_source();
  job->stem = export_ui::file_stem(doc->name);
  // The enum's number becomes the mode `run` switches on: 0 page images, 1 text, anything else
  // pictures.
  job->mode = static_cast<std::uint8_t>(kind);
  job->dpi = options_.dpi;
  job->format = options_.format;
  job->quality = options_.quality;
  job->min_pixels = options_.min_pixels;
  pickers::DialogRequest request;
  request.title = std::string(t("Choose a folder for the exported files"));
  // A cancelled folder dialog starts nothing.
  (void)dialogs_.ask_path(pickers::AskKind::PickFolder, request, [this, job](std::string folder) {
    // Moves the job out of the shared pointer, so this callback can serve only one launch.
    launch(std::move(*job), folder);
  });
}

}  // namespace folium_ui
