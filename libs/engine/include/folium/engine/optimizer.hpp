#pragma once
// A smaller copy of a document, made off the user interface's thread: the job copies out of
// the session everything the work needs (the object store, the hidden kinds to remove, the
// writer's options, the optimiser's settings), so that running it touches no session. The
// work reports five stages and stops when its reporter answers false.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/optimize/optimize.hpp"
#include "folium/redact/redact.hpp"

namespace folium_engine {

// What an optimisation does: the library's own settings under the name the session's
// callers use.
using OptimizeSettings = folium_optimize::OptimizeSettings;

// What one job gave: the new file's bytes (shared), what the hidden-information removal
// removed, the optimiser's counts and how many identical objects were merged.
struct OptimizeReport {
  folium_cos::bytes::Buffer bytes;
  std::vector<folium_redact::sanitize::Finding> removed;
  folium_optimize::OptimizeCounts counts;
  std::size_t merged = 0;
};

namespace optimizer {

// Where a running job is; `fraction` is the share of the work done that a progress bar shows.
struct OptimizeStage {
  enum class Kind : std::uint8_t { RemovingUserData, Images, CleaningUp, Merging, Writing };
  Kind kind = Kind::RemovingUserData;
  std::uint64_t done = 0;   // Images only
  std::uint64_t total = 0;  // Images only

  float fraction() const;
  friend bool operator==(const OptimizeStage&, const OptimizeStage&) = default;
};

// Told each stage; answers true to go on, false to stop the job.
using Reporter = std::function<bool(const OptimizeStage&)>;

struct OptimizeJob {
  folium_cos::document::Document document;  // a copy: the file's bytes shared, not copied
  std::vector<folium_redact::sanitize::Hidden> hidden;
  folium_cos::writer::WriteOptions options;
  folium_optimize::OptimizeSettings settings;

  // Runs the job, consuming it: user data removed, the optimiser, identical objects merged,
  // the copy written in full. A false answer of `report` ends it with Cancelled.
  std::expected<OptimizeReport, EditError> work(const Reporter& report) &&;
};

}  // namespace optimizer
}  // namespace folium_engine
