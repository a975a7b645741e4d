#pragma once
// Why an action composed on a form field's Actions tab cannot be added yet.

#include <cstdint>

#include "folium/feature/kinds.hpp"
#include "folium/ui/screen_error.hpp"

namespace folium_ui::prepare {

// Why the composed action can't be added: what it still needs.
enum class ActionRefusalKind : std::uint8_t { NeedsUrl, NeedsPage, NeedsFieldNames };
inline constexpr folium_feature::Templates<ActionRefusalKind, 3> kActionRefusalTemplates{{
    {ActionRefusalKind::NeedsUrl, "Enter a URL"},
    {ActionRefusalKind::NeedsPage, "Enter a page number"},
    {ActionRefusalKind::NeedsFieldNames, "Enter the field names"},
}};
static_assert(folium_feature::in_kind_order(kActionRefusalTemplates));
using ActionRefusal = ScreenError<ActionRefusalKind, kActionRefusalTemplates>;

}  // namespace folium_ui::prepare
