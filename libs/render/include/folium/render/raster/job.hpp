#pragma once
// One render job on a parsed document: a whole page or a tile into fresh pixels, or the page's
// text; and its two companions, parsing the bytes and turning an outcome into a result.

#include "folium/cos/bytes.hpp"
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "folium/render/pixels/pixels.hpp"
#include "folium/render/raster/config.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/render/text/page_text.hpp"

namespace folium_render::raster {

/// A document parsed by the rasteriser's reader: its page list. One job uses it at a time
/// (jobs on other threads wait for it); it keeps its share of the bytes.
class ParsedDocument;
using SharedParsedDocument = std::shared_ptr<ParsedDocument>;

/// The number of pages of a parsed document.
[[nodiscard]] std::size_t page_count(const ParsedDocument& document);

/// The shared, read-only bytes of a document.
using SharedBytes = folium_cos::bytes::Buffer;

/// Parses `bytes` for the rasteriser, opening an encrypted document with `password`
/// (none: the empty password). Nothing when the bytes are not a readable PDF.
[[nodiscard]] SharedParsedDocument parse(SharedBytes bytes,
                                         const std::shared_ptr<const std::string>& password);
/// The same with the config's password; bytes the reader refuses are replaced by what the
/// config's `refused` makes of them, read once more.
[[nodiscard]] SharedParsedDocument parse(const SharedBytes& bytes, const RenderConfig& config);

class OwnReader;

/// A job's render cache. The rasteriser keeps its glyph and image caches with the parsed
/// document. A pool worker's cache (`for_worker`) may in addition hold the worker's own reader
/// of a shared document, with caches of its own, opened when the worker first finds the shared
/// document busy. A cache belongs to one caller and is never used by two threads.
struct RenderCache {
  [[nodiscard]] static RenderCache for_worker() {
    RenderCache cache;
    cache.worker = true;
    return cache;
  }
  /// A worker's cache: it may open a reader of its own.
  bool worker = false;
  /// Opening a reader failed once; it is not tried again.
  bool reader_failed = false;
  std::shared_ptr<OwnReader> reader;
};

/// A job that gave pixels (raster) or text (text request).
struct JobDone {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  pixels::Pixels pixels;
  text::SharedPageText text;
};

/// A job that failed; `crashed` when a fault was caught inside the rasteriser or the text
/// extraction.
struct JobFailed {
  std::string message;
  bool crashed = false;
};

using PageJobResult = std::variant<JobDone, JobFailed>;

/// Carries out one request (see `RenderRequest`) on `document` with the job's interpreter
/// `settings`. Every failure, also a fault inside the rasteriser or the extraction and a pixel
/// buffer that cannot be allocated, becomes a `JobFailed` with the message for the user.
[[nodiscard]] PageJobResult render_page(ParsedDocument& document, RenderCache& cache,
                                        const InterpreterSettings& settings, bool strict_scale,
                                        const std::optional<reading::ReadingColors>& colors,
                                        const RenderRequest& request);

/// The text of a caught fault: the message of a standard exception or a string, else
/// "unknown panic".
[[nodiscard]] std::string panic_message(const std::exception_ptr& fault);

/// The result of a job that began at `started`.
[[nodiscard]] RenderedPage finish(const RenderRequest& request,
                                  std::chrono::steady_clock::time_point started,
                                  PageJobResult outcome, std::vector<RenderWarning> warnings);

/// The raster size of a whole page or tile, computed as `render_page` does, or the failure.
struct RasterPlan {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float scale = 0.0F;
  float offset_x = 0.0F;
  float offset_y = 0.0F;
};

/// The page size in points (user unit applied, rotated), as the page-size rule gives it.
struct PageSize {
  float width = 0.0F;
  float height = 0.0F;
};

/// The plan for a raster request given the page's size, or the failure message.
[[nodiscard]] std::variant<RasterPlan, JobFailed> plan_raster(PageSize size, bool strict_scale,
                                                              const RenderRequest& request);

/// The page size of a page box: media and crop box (left, bottom, right, top), user unit and
/// quarter turns.
[[nodiscard]] PageSize page_size(const double media[4], const double crop[4], float user_unit,
                                 int quarter_turns);

}  // namespace folium_render::raster
