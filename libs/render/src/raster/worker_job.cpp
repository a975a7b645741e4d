// The page render job as the pool's workers run it.

#include "folium/render/raster/worker.hpp"

namespace folium_render::raster {

// The job is built on the first call and shared by every later one; initialization of a function's
// static is thread-safe, so workers may call this at the same time.
SharedJob page_render_job() {
  static const SharedJob job = [] {
    auto j = std::make_shared<PoolJob>();
    j->parse = [](const SharedBytes& bytes, const RenderConfig& config) -> PoolDocument {
      return parse(bytes, config);
    };
    j->run = [](const PoolDocument& document, RenderCache& cache,
                const InterpreterSettings& settings, const RenderConfig& config,
                const std::optional<reading::ReadingColors>& colors,
                const RenderRequest& request) -> PageJobResult {
      // The cast checks nothing at run time: the document must come from this job's own parse and
      // must not be null, which run_worker tests first.
      auto* parsed = static_cast<ParsedDocument*>(document.get());
      return render_page(*parsed, cache, settings, config.strict_scale, colors, request);
    };
    return SharedJob(std::move(j));
  }();
  return job;
}

}  // namespace folium_render::raster
