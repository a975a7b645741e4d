// Recognising a document's text: the job copied out of the session, and the words put
// back as one undo step.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "folium/engine/ocr.hpp"
#include "folium/engine/session.hpp"

namespace folium_engine {
namespace {

// The pixels per point of the sharpest picture the page draws, when any counts: a picture
// counts when it is more than one pixel each way.
ocr::Scan scan_of(const Document& doc, const Features& features, std::size_t page) {
  ocr::Scan scan;
  if (!doc.editor) return scan;
  const Store& store = doc.editor->store;
  auto images = features.edits.page_images(store, page);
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

std::optional<ocr::OcrJob> Session::ocr_job(DocId id, const std::vector<std::size_t>& pages,
                                            const ocr::OcrOptions& options) const {
  const Document* doc = get(id);
  if (!doc) return std::nullopt;
  ocr::OcrJob job;
  const std::size_t count = doc->info.pages.size();
  if (pages.empty()) {
    job.selected.resize(count);
    std::iota(job.selected.begin(), job.selected.end(), std::size_t{0});
  } else {
    for (const std::size_t p : pages)
      if (p < count) job.selected.push_back(p);
  }
  job.scans.resize(count);
  for (const std::size_t p : job.selected) job.scans[p] = scan_of(*doc, features, p);
  job.pages = doc->info.pages;
  job.password = doc->password;
  job.bytes = doc->bytes;
  job.options = options;
  return job;
}

std::expected<std::vector<ocr::OcrPage>, EditError> Session::recognize_text(
    DocId id, const std::vector<std::size_t>& pages, const ocr::OcrOptions& options) {
  auto job = ocr_job(id, pages, options);
  if (!job) return std::unexpected(EditError::no_such_document());
  const Document* doc = get(id);
  // A document open for viewing only gives the reason, as the session's other edits do.
  if (!doc->editor)
    return std::unexpected(EditError::cannot_edit(doc->edit_error.value_or("")));
  auto results = features.recognize_text(*job);
  if (!results) return std::unexpected(EditError(EditError::Recognition{std::move(results.error())}));
  if (auto applied = apply_ocr(id, *results); !applied) return std::unexpected(std::move(applied.error()));
  return std::move(*results);
}

std::expected<std::size_t, EditError> Session::apply_ocr(DocId id,
                                                         const std::vector<ocr::OcrPage>& pages) {
  Edit::Batch batch{"Recognize text", {}};
  std::size_t words = 0;
  for (const auto& page : pages) {
    words += page.words.size();
    if (!page.words.empty()) batch.edits.emplace_back(Edit::RecognizeText{page.page, page.words});
  }
  if (batch.edits.empty()) return words;
  if (auto applied = apply(id, Edit(std::move(batch))); !applied)
    return std::unexpected(applied.error());
  return words;
}

}  // namespace folium_engine
