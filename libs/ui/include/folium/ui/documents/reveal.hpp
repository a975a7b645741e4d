#pragma once
// Two small file services: showing a tab's file selected in the file manager, and the
// list of installed font files, found once per process on a job.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "folium/feature/kinds.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/screen_error.hpp"

namespace loom_ui::gui {
class Context;
}

namespace folium_engine::jobs {
class Jobs;
}

namespace folium_ui {

namespace tab_context {

inline constexpr const char* kRevealFailed =
    i18n::en("Could not reveal the file in the system file manager");

// The file manager could not be made to show the file; nothing more is known of why.
enum class RevealErrorKind : std::uint8_t { NotShown };
inline constexpr folium_feature::Templates<RevealErrorKind, 1> kRevealTemplates{{
    {RevealErrorKind::NotShown, "Could not reveal the file in the system file manager"},
}};
static_assert(folium_feature::in_kind_order(kRevealTemplates));
using RevealError = ScreenError<RevealErrorKind, kRevealTemplates>;

// Starts the file manager showing one path: the file manager's ShowItems over the session
// bus with the file's address, else the system opener on its folder. Blocks until the
// request is answered; the path is one argument, never passed through a shell.
std::expected<void, RevealError> reveal_via(const std::string& path);

// The opener's arguments for the fallback: the program and the file's folder.
std::vector<std::string> opener_argv(const std::string& path);

}  // namespace tab_context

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
