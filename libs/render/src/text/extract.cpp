/*
 * Turns one page into a PageText by running it through a capture device, at most twice. When the
 * first pass, in which the relay shows the text itself, is abandoned, its glyphs are discarded and
 * the second pass starts from nothing. A page index past the end gives an empty optional, while
 * faults reach the caller as std::runtime_error.
 */
#include "folium/render/text/extract.hpp"

#include <mutex>
#include <stdexcept>

#include "folium/render/text/device.hpp"
#include "folium/render/text/flows.hpp"
#include "mupdf/document.hpp"
#include "text/device_capture.hpp"

namespace folium_render::text {

namespace {

// The drop sits in fz_always so the device is released even when closing throws; the closing error
// itself is swallowed.
void close_device(fz_context* ctx, fz_device* dev) {
  fz_try(ctx) fz_close_device(ctx, dev);
  fz_always(ctx) fz_drop_device(ctx, dev);
  fz_catch(ctx) {}
}

// One capture of the page into `device`; false when the relay abandoned showing the text
// itself and nothing captured counts.
bool capture_page(raster::ParsedDocument& shared, std::size_t page,
                  const raster::InterpreterSettings& settings, raster::RenderCache* cache,
                  bool show_text, TextDevice& device, std::string& fault,
                  raster::PageSize& size) {
  // The shared document under its lock, or a worker's own reader, as for drawing.
  std::unique_lock lock(shared.mutex, std::defer_lock);
  raster::DocumentHandle& document = raster::job_handle(shared, cache, lock);
  fz_context* ctx = document.ctx;
  mupdf::PageGeometry geometry;
  mupdf::page_geometry(document, page, geometry);
  size = raster::page_size(geometry.media, geometry.crop, geometry.user_unit,
                           geometry.quarter_turns);
  fz_device* dev = nullptr;
  // The variable is assigned inside fz_try, which is built on setjmp, so fz_var keeps its value
  // from being lost in a jump.
  fz_var(dev);
  fz_try(ctx) dev = new_capture_device(ctx, &device, &fault);
  fz_catch(ctx) dev = nullptr;
  if (dev == nullptr) throw std::runtime_error("the text device could not be made");
  mupdf::RunControl control;
  control.settings = &settings;
  control.device = dev;
  control.text = &device;
  control.page_object = geometry.object;
  control.show_text = show_text;
  mupdf::RunOutcome outcome =
      mupdf::run_page(document, page, mupdf::page_transform(geometry), control);
  // Read before the device is dropped, and tested before the outcome's fault, so a fault in an
  // abandoned pass leads to the second pass instead of an exception.
  const bool abandoned = show_text && (outcome.shown_abandoned || handed_text(dev));
  close_device(ctx, dev);
  if (abandoned) return false;
  if (outcome.fault) throw std::runtime_error(*outcome.fault);
  return true;
}

}  // namespace

std::optional<PageText> extract_page(raster::ParsedDocument& shared, std::size_t page,
                                     const raster::InterpreterSettings& settings,
                                     raster::RenderCache* cache) {
  return extract_page(shared, page, settings, cache, TextPath::Shown);
}

std::optional<PageText> extract_page(raster::ParsedDocument& shared, std::size_t page,
                                     const raster::InterpreterSettings& settings,
                                     raster::RenderCache* cache, TextPath path, bool* shown) {
  // Cleared first, so it stays false when the page is out of range or capture throws.
  if (shown != nullptr) *shown = false;
  if (page >= shared.pages) return std::nullopt;
  // A page with text the relay does not show as the content processor would is captured
  // again through the content processor, from the start.
  for (const bool show_text : {true, false}) {
    if (show_text && path != TextPath::Shown) continue;
    // Declared inside the loop so that nothing from an abandoned pass leaks into the next.
    TextDevice device;
    std::string fault;
    raster::PageSize size;
    if (!capture_page(shared, page, settings, cache, show_text, device, fault, size)) continue;
    if (!fault.empty()) throw std::runtime_error(fault);
    if (shown != nullptr) *shown = show_text;
    device.end_actual_text();
    // Read before finish, which consumes the device.
    const std::size_t textless = device.textless();
    PageText text = build_page_text(std::move(device).finish(), size.width, size.height);
    text.set_textless(textless);
    return text;
  }
  return std::nullopt;
}

}  // namespace folium_render::text
