// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_tools.hpp"

namespace folium_engine::edits {

static_assert(std::is_nothrow_move_constructible_v<ToolEdit::Value> &&
              std::is_nothrow_move_assignable_v<ToolEdit::Value>);

ToolEdit::ToolEdit(const ToolEdit&) = default;
ToolEdit::ToolEdit(ToolEdit&&) noexcept = default;
ToolEdit& ToolEdit::operator=(const ToolEdit&) = default;
ToolEdit& ToolEdit::operator=(ToolEdit&&) noexcept = default;
ToolEdit::~ToolEdit() = default;
bool operator==(const ToolEdit&, const ToolEdit&) = default;

}  // namespace folium_engine::edits
