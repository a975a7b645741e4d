/*
 * Renders one page request at a time against a document parsed up front, and turns success,
 * failure and collected warnings alike into a RenderedPage through finish.
 */
#include "folium/render/raster/renderer.hpp"

namespace folium_render::raster {

RenderLimits RenderLimits::within(std::chrono::milliseconds budget) {
  RenderLimits out;
  out.deadline = std::chrono::steady_clock::now() + budget;
  return out;
}

// The parse has to read bytes and config before either is moved from; members initialise in their
// declaration order, not in the order written here.
PageRenderer::PageRenderer(SharedBytes bytes, RenderConfig config)
    : document_(parse(bytes, config)),
      config_(std::move(config)),
      settings_(config_.settings()),
      bytes_(std::move(bytes)) {}

RenderedPage PageRenderer::render(const RenderRequest& request, const RenderLimits& limits) {
  const auto started = std::chrono::steady_clock::now();
  if (!document_) {
    return finish(request, started, JobFailed{"the document could not be parsed", false}, {});
  }
  RenderCache cache;
  auto warnings = std::make_shared<WarningList>();
  InterpreterSettings settings = warning_settings(settings_, warnings);
  settings.cancel = limits.cancel;
  settings.deadline = limits.deadline;
  const bool own_colors = (request.generation & no_reading_colors_bit) != 0;
  const std::optional<reading::ReadingColors> colors =
      own_colors ? std::nullopt : config_.reading_colors;
  PageJobResult outcome =
      render_page(*document_, cache, settings, config_.strict_scale, colors, request);
  std::vector<RenderWarning> taken = warnings->take();
  // After a crash the document is parsed afresh from the kept bytes, so the next request does not
  // reuse it.
  if (const auto* failed = std::get_if<JobFailed>(&outcome); failed != nullptr && failed->crashed) {
    document_ = parse(bytes_, config_);
  }
  return finish(request, started, std::move(outcome), std::move(taken));
}

}  // namespace folium_render::raster
