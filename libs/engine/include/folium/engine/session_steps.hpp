#pragma once
// The session's inner steps, for the engine's own sources, its tests and its benchmarks:
// the refreshes that follow a change of the working copy, the render pools a document is
// drawn from, and the writer options and passwords every write and reopening shares. The
// screens never call them: they go through `Session`'s own operations.

#include <optional>
#include <string>

#include "folium/cos/writer.hpp"
#include "folium/engine/session.hpp"

namespace folium_engine::detail {

// Writer options with the given modification date, tagged as the session's writes.
folium_cos::writer::WriteOptions write_options(std::optional<std::string> mod_date);

// The document's opening password, and the rasteriser's, follow its editor's keys.
void adopt_keys(Document& doc);

// What reaches the session's private steps (each is described where `Session` declares it).
struct SessionSteps {
  static bool settle_fonts(const Session& s, Document& doc) { return s.settle_fonts(doc); }
  static std::expected<void, EditError> refresh(const Session& s, Document& doc) {
    return s.refresh(doc);
  }
  static std::expected<void, EditError> refresh_scoped(const Session& s, Document& doc,
                                                       Scope scope) {
    return s.refresh_scoped(doc, scope);
  }
  static std::expected<void, EditError> refresh_content(const Session& s, Document& doc,
                                                        std::optional<Rescan> rescan) {
    return s.refresh_content(doc, rescan);
  }
  static std::expected<void, EditError> refresh_content(const Session& s, Document& doc,
                                                        const Edit* edit) {
    return s.refresh_content(doc, edit);
  }
  static std::optional<EditError> refresh_step(const Session& s, Document& doc, Scope scope,
                                               const Edit* edit) {
    return s.refresh_step(doc, scope, edit);
  }
  static folium_render::raster::RenderPool working_pool(const Session& s, const Document& doc) {
    return s.working_pool(doc);
  }
  static void release_working(const Session& s, Document& doc) { s.release_working(doc); }
  static void show_released(const Session& s, Document& doc) { s.show_released(doc); }
};

}  // namespace folium_engine::detail
