// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_security.hpp"

namespace folium_engine::edits {

static_assert(std::is_nothrow_move_constructible_v<SecurityEdit::Value> &&
              std::is_nothrow_move_assignable_v<SecurityEdit::Value>);

SecurityEdit::SecurityEdit(const SecurityEdit&) = default;
SecurityEdit::SecurityEdit(SecurityEdit&&) noexcept = default;
SecurityEdit& SecurityEdit::operator=(const SecurityEdit&) = default;
SecurityEdit& SecurityEdit::operator=(SecurityEdit&&) noexcept = default;
SecurityEdit::~SecurityEdit() = default;
bool operator==(const SecurityEdit&, const SecurityEdit&) = default;

}  // namespace folium_engine::edits
