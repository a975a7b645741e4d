#pragma once
// Text recognition in the session: the process-wide engine, how much of a box other boxes
// cover, and the recognition of a document's pages in three steps (copying out what it
// needs, recognising the pages anywhere, applying the words as one undo step).

#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/ocr/ocr.hpp"
#include "folium/ocr/text_layer.hpp"
#include "folium/render/inspect/page_info.hpp"

namespace folium_engine::ocr {

using OcrOptions = folium_ocr::OcrOptions;
using Box = std::array<float, 4>;  // x0, y0, x1, y1

// The loaded engine, loading it on the first successful call; a failure is not kept, so
// a later call looks again. Gives why it could not on failure.
std::expected<std::shared_ptr<const folium_ocr::Ocr>, folium_ocr::OcrError> engine();
// Whether the model files are there; loads nothing.
bool available();
// How much of `rect` the `rects` cover, 0 to 1 (their overlaps among themselves counted
// twice, the sum capped at 1).
float covered(const Box& rect, const std::vector<Box>& rects);

// The pictures of one page: whether any counts, and the pixels per point of the sharpest.
struct Scan {
  bool has_images = false;
  float resolution = 0;
  friend bool operator==(const Scan&, const Scan&) = default;
};

// Everything the page recognition reads, owned by the job.
struct OcrJob {
  std::vector<folium_render::inspect::PageInfo> pages;
  std::vector<Scan> scans;  // one per page, filled for the selected ones
  std::vector<std::size_t> selected;
  OcrOptions options;
  std::optional<std::string> password;
  folium_cos::bytes::Buffer bytes;
};

// The result for one page: its words, or the reason it has none.
struct OcrPage {
  std::vector<folium_ocr::PlacedWord> words;
  std::optional<std::string> note;
  std::size_t page = 0;
  std::size_t skipped = 0;  // recognised words the page's own text already covers
  friend bool operator==(const OcrPage&, const OcrPage&) = default;
};

// The result for one file of a many-files recognition.
struct FileResult {
  std::vector<OcrPage> pages;
  folium_cos::bytes::Buffer bytes;
  std::size_t words() const;
};

// The pixels per point a page is recognised at: `dpi` within 72 … 600, not above the
// sharpest picture's own resolution, never below 1.
float recognition_scale(float dpi, const Scan& scan);

// Reads the lines of an RGBA image (the engine, or a stand-in).
using Recognizer = std::function<std::expected<std::vector<folium_ocr::Line>, folium_ocr::OcrError>(
    std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height)>;
// Called after each page, for a caller that reports progress.
using PageDone = std::function<void(const OcrPage&)>;
// Asked before each page with the number of pages begun so far and the number selected,
// and once more with both the same at the end; false stops before the page.
using GoOn = std::function<bool(std::size_t done, std::size_t total)>;

// One result per selected page in order; runs on any thread.
std::vector<OcrPage> recognize_pages(const OcrJob& job, const folium_ocr::Ocr& engine,
                                     const PageDone& done = {});
std::vector<OcrPage> recognize_pages(const OcrJob& job, const Recognizer& recognize,
                                     const PageDone& done = {});
// The same, stopping when `go_on` says no: the pages finished before that.
std::vector<OcrPage> recognize_pages_while(const OcrJob& job, const Recognizer& recognize,
                                           const GoOn& go_on);

}  // namespace folium_engine::ocr
