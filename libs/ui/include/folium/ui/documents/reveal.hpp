#pragma once
// Showing a tab's file selected in the file manager; the list of installed font files comes
// with it (folium/ui/shared/installed_fonts.hpp).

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
#include "folium/ui/shared/installed_fonts.hpp"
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

}  // namespace folium_ui
