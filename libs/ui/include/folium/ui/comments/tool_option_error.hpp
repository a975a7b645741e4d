#pragma once
// The option that starts a comment tool, refused.

#include <cstdint>

#include "folium/feature/kinds.hpp"
#include "folium/ui/screen_error.hpp"

namespace folium_ui::comments {

// The option "quick" naming no comment tool.
enum class ToolOptionErrorKind : std::uint8_t { UnknownTool };
inline constexpr folium_feature::Templates<ToolOptionErrorKind, 1> kToolOptionTemplates{{
    {ToolOptionErrorKind::UnknownTool, "unknown tool {tool}"},
}};
static_assert(folium_feature::in_kind_order(kToolOptionTemplates));
using ToolOptionError = ScreenError<ToolOptionErrorKind, kToolOptionTemplates>;

}  // namespace folium_ui::comments
