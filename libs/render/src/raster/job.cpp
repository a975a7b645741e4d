/*
 * Turns one page request into pixels or text, or into a failure message. For a picture,
 * render_page reads the page's boxes, page_size reduces them to a size in points, plan_raster
 * chooses the scale and pixel dimensions within the limits, and the raster is then allocated and
 * drawn from that plan. Text requests skip those steps and go straight to extraction. Exceptions
 * from extraction or drawing become failed results, and finish packs either outcome under the
 * request's key with its warnings and elapsed time.
 */
#include "folium/render/raster/job.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "folium/render/text/extract.hpp"
#include "mupdf/document.hpp"

namespace folium_render::raster {
namespace {

constexpr float A4_WIDTH = 595.2756F;
constexpr float A4_HEIGHT = 841.8898F;
constexpr float MAX_SIDE = 8192.0F;
constexpr float MAX_AREA = 64'000'000.0F;
// Tiles have this bound instead of the two above, so one holds at most 4096 x 4096 = 16,777,216
// pixels.
constexpr std::uint32_t MAX_TILE_SIDE = 4096;

// The shortest decimal form that reads back to the same float.
std::string shortest(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

// Requests count pages from zero, messages from one.
std::string page_no(std::size_t page) { return std::to_string(page + 1); }

// A minimum that passes over a NaN operand.
float min_nan(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

// With std::max a NaN would win or lose depending on operand order; here the result is NaN only
// when both operands are.
double max_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

double min_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

// Rounds up so that a partly covered last pixel is kept, but first takes off 0.01 so that float
// noise adds no extra row or column: 612.005 becomes 611.995 and gives 612, not 613. The result
// lies between 1 and 8192, and a product that is not finite gives 1.
std::uint32_t pixel_side(float points, float scale) {
  const float t = points * scale - 0.01F;
  if (!std::isfinite(t)) return 1;
  float c = std::max(std::ceil(t), 1.0F);
  // Converting a float beyond the integer's range is undefined, so the test comes before the cast;
  // 4294967040 is the largest float below 2^32.
  std::uint32_t v = c >= 4294967040.0F ? 4294967295U : static_cast<std::uint32_t>(c);
  return std::min<std::uint32_t>(v, static_cast<std::uint32_t>(MAX_SIDE));
}

// The flag is false, as for refused requests; in these functions only a caught exception or a
// fault reported by draw_page sets it to true.
JobFailed time_limit(std::size_t page) {
  return {"page " + page_no(page) + " took longer than its time limit", false};
}

}  // namespace

// Boxes are left, bottom, right, top. The visible area is the overlap of media and crop, and a NaN
// edge in one box yields to the other box's edge.
PageSize page_size(const double media[4], const double crop[4], float user_unit,
                   int quarter_turns) {
  const double left = max_nan(media[0], crop[0]);
  const double right = min_nan(media[2], crop[2]);
  const double bottom = max_nan(media[1], crop[1]);
  const double top = min_nan(media[3], crop[3]);
  // Boxes that don't overlap give zero rather than a negative width: media 0 to 612 with crop 700
  // to 800 has left 700 and right 612, so the width is 700 - 700 = 0 and the A4 size is used.
  const double w = max_nan(right, left) - left;
  const double h = max_nan(top, bottom) - bottom;
  constexpr float tiny = 0.000244140625F;
  PageSize out;
  if (std::fabs(static_cast<float>(w)) <= tiny || std::fabs(static_cast<float>(h)) <= tiny) {
    out = {A4_WIDTH, A4_HEIGHT};
  } else {
    out = {static_cast<float>(max_nan(w, 1.0)), static_cast<float>(max_nan(h, 1.0))};
  }
  // The unit and the turn apply to the A4 fallback as well.
  out.width *= user_unit;
  out.height *= user_unit;
  if (quarter_turns % 2 != 0) std::swap(out.width, out.height);
  return out;
}

// A tile request gets its own clamped size and scale, regardless of strict_scale and the page's
// limits. For a whole page, strict_scale decides whether a scale above the limit is refused or
// lowered to it.
std::variant<RasterPlan, JobFailed> plan_raster(PageSize size, bool strict_scale,
                                                const RenderRequest& request) {
  const float w = size.width;
  const float h = size.height;
  const std::string n = page_no(request.page);
  // page_size raises sides to at least 1 pt before the user unit applies, so a unit of 0.4 can
  // still bring one down to 0.4 here; a NaN or infinite unit is refused here too.
  if (!std::isfinite(w) || !std::isfinite(h) || w < 0.5F || h < 0.5F) {
    return JobFailed{"page " + n + " has an empty or invalid page box (" + shortest(w) + "\u00D7" +
                         shortest(h) + " pt)",
                     false};
  }
  const float requested = request.scale;
  RasterPlan plan;
  if (request.tile) {
    // A tile scale is clamped, but a scale that is not a number has no place to go.
    if (std::isnan(requested)) {
      return JobFailed{"requested page " + n + " raster scale " + shortest(requested) +
                           " is not a positive number",
                       false};
    }
    const Tile& t = *request.tile;
    plan.width = t.width == 0 ? 1 : std::min(t.width, MAX_TILE_SIDE);
    plan.height = t.height == 0 ? 1 : std::min(t.height, MAX_TILE_SIDE);
    // Infinity becomes 400, and zero or a negative scale 0.01. NaN would pass through std::clamp
    // unchanged, hence the test above.
    plan.scale = std::clamp(requested, 0.01F, 400.0F);
    plan.offset_x = static_cast<float>(t.x);
    plan.offset_y = static_cast<float>(t.y);
    return plan;
  }
  const float w1 = std::max(w, 1.0F);
  const float h1 = std::max(h, 1.0F);
  const float side_limit = MAX_SIDE / std::max(w1, h1);
  // The area limit matters for pages that are nearly square: 1000 x 1000 pt could reach 8.192 by
  // its sides, but the area allows sqrt(64) = 8, so 8000 x 8000 pixels.
  const float area_limit = std::sqrt(MAX_AREA / (w1 * h1));
  // If the product of the sides overflows to infinity, the area limit is zero; the floor keeps
  // this value positive.
  const float max_scale =
      std::max(std::min(side_limit, area_limit), std::numeric_limits<float>::min());
  const float s = min_nan(min_nan(requested, side_limit), area_limit);
  // For a requested scale of zero or below, this is the largest allowed scale, which the strict
  // message below quotes.
  const float used = s > 0.0F ? s : max_scale;
  const bool usable = std::isfinite(requested) && requested > 0.0F;
  // An infinite scale is refused here too, while without strict_scale it is drawn at the limit.
  if (strict_scale && (!usable || used < requested)) {
    return JobFailed{"requested page " + n + " raster scale " + shortest(requested) +
                         " exceeds renderer limits (maximum scale " + shortest(used) + ")",
                     false};
  }
  // A scale of zero, below zero or not a number is a caller's mistake; drawing it at the
  // largest size would cost the most memory and time for nothing anyone asked for.
  if (!(requested > 0.0F)) {
    return JobFailed{"requested page " + n + " raster scale " + shortest(requested) +
                         " is not a positive number",
                     false};
  }
  plan.scale = used;
  plan.width = pixel_side(w, used);
  plan.height = pixel_side(h, used);
  return plan;
}

// Rethrows the stored exception, since catching it again is the way to learn its type. The null
// tests matter because rethrowing an empty pointer, or building a string from a null one, is
// undefined.
std::string panic_message(const std::exception_ptr& fault) {
  if (!fault) return "unknown panic";
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s != nullptr ? std::string(s) : std::string("unknown panic");
  } catch (...) {
    return "unknown panic";
  }
}

PageJobResult render_page(ParsedDocument& document, RenderCache& cache,
                          const InterpreterSettings& settings, bool strict_scale,
                          const std::optional<reading::ReadingColors>& colors,
                          const RenderRequest& request) {
  const std::string n = page_no(request.page);
  if (request.kind == RequestKind::Text) {
    try {
      auto text = text::extract_page(document, request.page, settings, &cache);
      if (!text) return JobFailed{"page " + n + " does not exist", false};
      // Checked only once extraction has returned, so text that arrives late is discarded.
      if (settings.deadline && std::chrono::steady_clock::now() > *settings.deadline) {
        return time_limit(request.page);
      }
      JobDone done;
      done.text = std::make_shared<const text::PageText>(std::move(*text));
      return done;
    } catch (...) {
      return JobFailed{
          "text extraction crashed on page " + n + ": " + panic_message(std::current_exception()),
          true};
    }
  }
  if (request.page >= document.pages) return JobFailed{"page " + n + " does not exist", false};
  try {
    mupdf::PageGeometry geometry;
    bool found = false;
    {
      // The lock starts out unheld and is handed to job_handle; the inner scope ends before the
      // raster is allocated, so a lock taken there is not held while drawing.
      std::unique_lock lock(document.mutex, std::defer_lock);
      found = mupdf::page_geometry(job_handle(document, &cache, lock), request.page, geometry);
    }
    if (!found) return JobFailed{"page " + n + " does not exist", false};
    const PageSize size =
        page_size(geometry.media, geometry.crop, geometry.user_unit, geometry.quarter_turns);
    auto planned = plan_raster(size, strict_scale, request);
    if (auto* failed = std::get_if<JobFailed>(&planned)) return std::move(*failed);
    const RasterPlan plan = std::get<RasterPlan>(planned);
    const std::size_t count = static_cast<std::size_t>(plan.width) * plan.height;
    // draw_page writes every pixel, the background first.
    auto pixels = pixels::Pixels::unwritten(count);
    if (!pixels) {
      return JobFailed{"page " + n + " could not be rendered: not enough memory for a " +
                           std::to_string(plan.width) + "\u00D7" + std::to_string(plan.height) +
                           " pixel raster",
                       false};
    }
    // A copy, because the switch belongs to this request alone and the caller's settings are
    // const.
    InterpreterSettings job_settings = settings;
    job_settings.per_request_switch = request.interpreter_switch;
    mupdf::DrawParams params;
    params.plan = plan;
    if (colors) {
      // This is 1/255, so a channel of 255 becomes about 1.0.
      constexpr float k = 0.003921569F;
      params.background[0] = colors->background[0] * k;
      params.background[1] = colors->background[1] * k;
      params.background[2] = colors->background[2] * k;
      params.background[3] = 1.0F;
      params.colors = colors;
    }
    const mupdf::RunOutcome outcome = mupdf::draw_page(
        document, &cache, request.page, geometry, job_settings, params, pixels->bytes().data());
    // A fault is reported ahead of a passed deadline when both are set.
    if (outcome.fault) {
      return JobFailed{"renderer crashed on page " + n + ": " + *outcome.fault, true};
    }
    if (outcome.deadline_passed) return time_limit(request.page);
    JobDone done;
    done.width = plan.width;
    done.height = plan.height;
    done.pixels = std::move(*pixels);
    return done;
  } catch (...) {
    return JobFailed{
        "renderer crashed on page " + n + ": " + panic_message(std::current_exception()), true};
  }
}

RenderedPage finish(const RenderRequest& request, std::chrono::steady_clock::time_point started,
                    PageJobResult outcome, std::vector<RenderWarning> warnings) {
  RenderedPage out;
  out.key = work_queue::Key::of(request);
  out.warnings = std::move(warnings);
  if (auto* done = std::get_if<JobDone>(&outcome)) {
    out.pixels = std::move(done->pixels);
    out.text = std::move(done->text);
    out.width = done->width;
    out.height = done->height;
  } else {
    // A failed result still carries its key, warnings and elapsed time.
    out.error = std::move(std::get<JobFailed>(outcome).message);
  }
  const auto now = std::chrono::steady_clock::now();
  if (now > started) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count();
    // Milliseconds beyond 32 bits, about 49.7 days, stay at the maximum instead of wrapping.
    out.elapsed_ms = static_cast<std::uint32_t>(
        std::min<long long>(ms, std::numeric_limits<std::uint32_t>::max()));
  }
  return out;
}

work_queue::Key work_queue::Key::of(const RenderRequest& request) noexcept {
  Key key;
  key.page = request.page;
  key.kind = request.kind;
  key.tile = request.tile;
  // Bits compare exactly: a NaN scale matches itself, while 0.0 and -0.0 make different keys.
  key.scale_bits = std::bit_cast<std::uint32_t>(request.scale);
  key.generation = request.generation;
  key.interpreter_switch = request.interpreter_switch;
  return key;
}

}  // namespace folium_render::raster
