#pragma once
// The installed font files the text tools offer, found once per process on a job.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "folium/ui/forward.hpp"

namespace folium_engine::jobs {
class Jobs;
}  // namespace folium_engine::jobs

namespace folium_ui {

namespace text_fonts {

// One installed font file as the text-format panel offers it.
struct FontFile {
  std::filesystem::path path;
  std::string family;
  friend bool operator==(const FontFile&, const FontFile&) = default;
};

// The font folders of this platform: /usr/share/fonts, /usr/local/share/fonts,
// ${XDG_DATA_HOME:-~/.local/share}/fonts and ~/.fonts.
std::vector<std::filesystem::path> installed_directories();

// How the folders are scanned: the engine's bounded scan unless another is installed.
using Discover = std::function<std::vector<FontFile>(const std::vector<std::filesystem::path>&)>;
void set_discover(Discover discover);

}  // namespace text_fonts

namespace files {

// The process's installed-font slot: no list until the scan has finished.
struct FontSlot {
  std::mutex mutex;
  std::optional<std::vector<text_fonts::FontFile>> fonts;
};

// The slot; the first call submits the "document-font-discovery" job to `jobs`, which asks
// the context for a frame when the list is in. A scan that never ran (its service shut
// down first) is submitted again by the next call; without a service to take it the list
// is empty rather than never coming.
std::shared_ptr<FontSlot> installed_font_files(folium_engine::jobs::Jobs& jobs,
                                               loom_ui::gui::Context* ctx);
// How many scans this process submitted (one, unless a service shut down before it ran).
std::size_t font_scans_started();

}  // namespace files

}  // namespace folium_ui
