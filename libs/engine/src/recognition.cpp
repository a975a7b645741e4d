// Recognising a document's text: the job copied out of a snapshot, the pages recognised, and
// the words put back as one undo step.

#include "folium/engine/recognition.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "folium/engine/edit.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/engine/session.hpp"

namespace folium_engine {
namespace {

// The pixels per point of the sharpest picture the page draws, when any counts: a picture
// counts when it is more than one pixel each way.
ocr::Scan scan_of(const Store& store, std::size_t page) {
  ocr::Scan scan;
  auto images = listed_page_images(store, page);
  if (!images) return scan;
  for (const PageImage& image : *images) {
    if (!image.image || !image.object) continue;
    const auto dict = store.dict(folium_cos::object::Object(*image.object));
    if (!dict) continue;
    const auto width = dict->integer("Width");
    const auto height = dict->integer("Height");
    if (!width || !height || *width <= 1 || *height <= 1) continue;
    // The drawn size in points: the picture's outline on the page.
    const double drawn_w = std::abs(image.bbox[2] - image.bbox[0]);
    const double drawn_h = std::abs(image.bbox[3] - image.bbox[1]);
    const double resolution = std::max(static_cast<double>(*width) / std::max(drawn_w, 0.000001),
                                       static_cast<double>(*height) / std::max(drawn_h, 0.000001));
    if (std::isnan(resolution)) continue;
    if (!scan.has_images || resolution > scan.resolution)
      scan.resolution = static_cast<float>(resolution);
    scan.has_images = true;
  }
  return scan;
}

}  // namespace

}  // namespace folium_engine

namespace folium_engine::ocr {

OcrJob job_of(const Snapshot& doc, const std::vector<std::size_t>& pages,
              const OcrOptions& options) {
  OcrJob job;
  const std::size_t count = doc.summary ? doc.summary->pages.size() : 0;
  if (pages.empty()) {
    job.selected.resize(count);
    std::iota(job.selected.begin(), job.selected.end(), std::size_t{0});
  } else {
    for (const std::size_t p : pages)
      if (p < count) job.selected.push_back(p);
  }
  job.scans.resize(count);
  if (doc.store)
    for (const std::size_t p : job.selected) job.scans[p] = scan_of(*doc.store, p);
  if (doc.summary) job.pages = doc.summary->pages;
  job.password = doc.password;
  job.bytes = doc.bytes;
  job.options = options;
  return job;
}

std::expected<std::vector<OcrPage>, EditError> recognize(const Snapshot& doc,
                                                         const std::vector<std::size_t>& pages,
                                                         const OcrOptions& options,
                                                         const Faults& with) {
  // A document open for viewing only gives the reason, as the session's edits do.
  if (!doc.store) return std::unexpected(EditError::cannot_edit(doc.edit_error));
  auto results = with.recognize_text(job_of(doc, pages, options));
  if (!results) return std::unexpected(EditError(EditError::Recognition{std::move(results.error())}));
  return std::move(*results);
}

namespace {

// The pages' words as invisible text, one edit; nothing when no page has words.
std::optional<Edit> words_edit(const std::vector<OcrPage>& pages) {
  Edit::Batch batch{"Recognize text", {}};
  for (const auto& page : pages)
    if (!page.words.empty()) batch.edits.emplace_back(Edit::RecognizeText{page.page, page.words});
  if (batch.edits.empty()) return std::nullopt;
  return Edit(std::move(batch));
}

}  // namespace

std::expected<std::size_t, EditError> apply_words(Session& session, DocId id,
                                                  const std::vector<OcrPage>& pages) {
  std::size_t words = 0;
  for (const auto& page : pages) words += page.words.size();
  auto edit = words_edit(pages);
  if (!edit) return words;
  if (auto applied = session.apply(id, std::move(*edit)); !applied)
    return std::unexpected(applied.error());
  return words;
}

}  // namespace folium_engine::ocr
