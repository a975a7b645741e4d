#pragma once
// Renders single pages synchronously on the caller's thread.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "folium/render/raster/config.hpp"
#include "folium/render/raster/job.hpp"
#include "folium/render/raster/request.hpp"

namespace folium_render::raster {

/// How long one synchronous render may take: a cancel flag (a set flag stops the render and
/// gives what was drawn so far) and a deadline (past it the render fails with its message).
struct RenderLimits {
  std::shared_ptr<const std::atomic<bool>> cancel;
  std::optional<std::chrono::steady_clock::time_point> deadline;

  /// Limits that end `budget` from now.
  [[nodiscard]] static RenderLimits within(std::chrono::milliseconds budget);
};

/// Renders pages of one document one request at a time. Never used by two threads at once.
class PageRenderer {
 public:
  /// Parses `bytes` with the config's password; an unreadable document is kept as absent and
  /// every render then fails with "the document could not be parsed".
  PageRenderer(SharedBytes bytes, RenderConfig config);

  /// Carries out `request` within `limits` (a UI caller passes a deadline or a cancel flag).
  [[nodiscard]] RenderedPage render(const RenderRequest& request, const RenderLimits& limits = {});

  /// True when the bytes were parsed.
  [[nodiscard]] bool has_document() const noexcept { return document_ != nullptr; }

 private:
  SharedParsedDocument document_;
  RenderConfig config_;
  InterpreterSettings settings_;
  SharedBytes bytes_;
};

}  // namespace folium_render::raster
