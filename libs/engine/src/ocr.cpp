// The process-wide recognition engine and the recognition of a document's pages. The
// page recognition reads only its job, so it runs on whichever thread holds the job.

#include "folium/engine/ocr.hpp"

#include <algorithm>
#include <cmath>

#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/page_text.hpp"
#include "ocr_slot.hpp"

namespace folium_engine::ocr {
namespace {

using folium_render::raster::PageRenderer;
using folium_render::raster::RenderConfig;
using folium_render::raster::RenderRequest;
using folium_render::raster::RequestKind;

// Never destroyed: the engine stays loaded to the end of the process, and unloading it at
// exit would come after the engine library's own caches are gone (its dictionaries would
// be handed back to a cache that no longer exists).
detail::EngineSlot& process_engine() {
  static auto* slot = new detail::EngineSlot;
  return *slot;
}

// Empty text is blank too. Only ASCII white space is looked for, so a no-break space counts as
// text.
bool blank(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  return first == std::string_view::npos;
}

// The boxes of the page's own text in view-space points; empty without text.
std::vector<Box> text_boxes(const folium_render::raster::RenderedPage& rendered) {
  std::vector<Box> boxes;
  // A failed text pass counts as a page without text, so the page still goes on to recognition.
  if (rendered.error || !rendered.text) return boxes;
  for (const auto& glyph : rendered.text->glyphs())
    if (!blank(glyph.text))
      boxes.push_back({glyph.rect.x0, glyph.rect.y0, glyph.rect.x1, glyph.rect.y1});
  return boxes;
}

// Renders the page twice: first for its own text, then as pixels for the recognizer. A page that
// can't be rendered or recognized comes back with a note and no words, so one bad page doesn't
// stop the job. `p` must be a valid index into job.pages, which the callers check.
OcrPage one_page(const OcrJob& job, std::size_t p, PageRenderer& renderer,
                 const Recognizer& recognize) {
  OcrPage out;
  out.page = p;
  RenderRequest text_request;
  text_request.page = p;
  text_request.kind = RequestKind::Text;
  text_request.scale = 1.0F;
  const std::vector<Box> existing = text_boxes(renderer.render(text_request));
  if (job.options.skip_pages_with_text && !existing.empty()) {
    out.note = "the page already contains text";
    return out;
  }
  // The list of scans may be shorter than the list of pages; a page beyond its end gets a default
  // Scan.
  const Scan scan = p < job.scans.size() ? job.scans[p] : Scan{};
  RenderRequest request;
  request.page = p;
  request.scale = recognition_scale(job.options.dpi, scan);
  auto rendered = renderer.render(request);
  if (rendered.error) {
    out.note = *rendered.error;
    return out;
  }
  auto lines = recognize(rendered.pixels.bytes(), rendered.width, rendered.height);
  if (!lines) {
    out.note = lines.error().message();
    return out;
  }
  const auto& info = job.pages[p];
  // Pixels per point, taken from the bitmap's real width instead of the requested scale. A page
  // 600 points wide rendered 1500 pixels wide gives 2.5, so a word edge at pixel 250 lies at 100
  // points. The lower bound avoids a division by zero.
  const float k = static_cast<float>(rendered.width) / std::max(info.size[0], 0.001F);
  for (const auto& line : *lines) {
    for (const auto& word : line.words) {
      const Box box{word.rect.x0 / k, word.rect.y0 / k, word.rect.x1 / k, word.rect.y1 / k};
      const float area = std::max(box[2] - box[0], 0.0F) * std::max(box[3] - box[1], 0.0F);
      // A word at least half covered by the page's own text is dropped and counted, so that text
      // isn't added twice. The test is passed over for a box without a usable area, and such a
      // word is kept.
      if (area > 0 && std::isfinite(area) && covered(box, existing) >= 0.5F) {
        ++out.skipped;
        continue;
      }
      auto point = [&](float x, float y) {
        auto [ux, uy] = info.view_to_user(x, y);
        return std::pair<float, float>{ux, uy};
      };
      // View space has y growing downwards, so box[3] is the lower edge. The three corners give an
      // origin at the lower left and two vectors, along the word and up its height, which stay
      // right when view_to_user turns the page.
      const auto [ox, oy] = point(box[0], box[3]);
      const auto [rx, ry] = point(box[2], box[3]);
      const auto [tx, ty] = point(box[0], box[1]);
      out.words.push_back({word.text,
                           {ox, oy},
                           {static_cast<double>(rx - ox), static_cast<double>(ry - oy)},
                           {static_cast<double>(tx - ox), static_cast<double>(ty - oy)}});
    }
  }
  return out;
}

}  // namespace

std::expected<std::shared_ptr<const folium_ocr::Ocr>, folium_ocr::OcrError> engine() {
  return process_engine().get(&folium_ocr::Ocr::find);
}

// Looks for the models without asking for the engine.
bool available() { return folium_ocr::Models::find().has_value(); }

// Returns the covered share from 0 to 1. Overlaps are added up without regard to each other, so
// boxes lying on one another count twice: two boxes covering the same 30 of 100 units give 0.6.
float covered(const Box& rect, const std::vector<Box>& rects) {
  const float area = std::max(rect[2] - rect[0], 0.0F) * std::max(rect[3] - rect[1], 0.0F);
  // Written as a negation so that an area that is not a number is refused too.
  if (!(area > 0) || !std::isfinite(area)) return 0;
  float sum = 0;
  for (const Box& other : rects) {
    Box o = other;
    // An edge that is not a number takes the value of the rectangle's own edge, so it doesn't
    // limit the overlap on that side.
    for (std::size_t i = 0; i < 4; ++i)
      if (std::isnan(o[i])) o[i] = rect[i];
    const float overlap = std::max(std::min(rect[2], o[2]) - std::max(rect[0], o[0]), 0.0F) *
                          std::max(std::min(rect[3], o[3]) - std::max(rect[1], o[1]), 0.0F);
    if (std::isfinite(overlap)) sum += overlap;
  }
  return std::min(sum / area, 1.0F);
}

std::size_t FileResult::words() const {
  std::size_t total = 0;
  for (const auto& page : pages) total += page.words.size();
  return total;
}

float recognition_scale(float dpi, const Scan& scan) {
  // A resolution that is not a number clamps to the lowest, never to the highest.
  const float clamped = std::isnan(dpi) ? 72.0F : std::clamp(dpi, 72.0F, 600.0F);
  // 72 dots per inch is one pixel per point, so 300 gives about 4.17.
  float scale = clamped / 72.0F;
  // Rendering finer than the scan adds no detail: at 300 dpi a scan with a resolution of 2 lowers
  // 4.17 to 2. The scale never falls below 1.
  if (scan.has_images) scale = std::min(scale, std::max(scan.resolution, 1.0F));
  return scale;
}

std::vector<OcrPage> recognize_pages(const OcrJob& job, const folium_ocr::Ocr& engine,
                                     const PageDone& done) {
  return recognize_pages(
      job,
      [&engine](std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height) {
        return engine.recognize(pixels, width, height);
      },
      done);
}

std::vector<OcrPage> recognize_pages(const OcrJob& job, const Recognizer& recognize,
                                     const PageDone& done) {
  RenderConfig config;
  if (job.password) config.password = std::make_shared<const std::string>(*job.password);
  PageRenderer renderer(job.bytes, std::move(config));
  std::vector<OcrPage> out;
  for (const std::size_t p : job.selected) {
    // Indexes beyond the page list are passed over silently, so the result may be shorter than the
    // selection.
    if (p >= job.pages.size()) continue;
    out.push_back(one_page(job, p, renderer, recognize));
    // The reference is to the last element of `out`, and adding the next page may move it, so the
    // callback mustn't keep it.
    if (done) done(out.back());
  }
  return out;
}

// go_on is asked before each page with the number finished and the total, and false stops the
// work, keeping the pages already read. It is called once more with (n, n) at the end, even after
// a stop or when there are no pages, and that answer is ignored.
std::vector<OcrPage> recognize_pages_while(const OcrJob& job, const Recognizer& recognize,
                                           const GoOn& go_on) {
  std::vector<std::size_t> pages;
  for (const std::size_t p : job.selected)
    if (p < job.pages.size()) pages.push_back(p);
  const std::size_t n = pages.size();
  std::vector<OcrPage> out;
  if (n > 0 && go_on(0, n)) {
    // One renderer for every page of the job, made only once a page is to be read.
    RenderConfig config;
    if (job.password) config.password = std::make_shared<const std::string>(*job.password);
    PageRenderer renderer(job.bytes, std::move(config));
    for (std::size_t i = 0; i < n; ++i) {
      // The question for the first page was already asked before the renderer was made.
      if (i > 0 && !go_on(i, n)) break;
      out.push_back(one_page(job, pages[i], renderer, recognize));
    }
  }
  (void)go_on(n, n);
  return out;
}

}  // namespace folium_engine::ocr
