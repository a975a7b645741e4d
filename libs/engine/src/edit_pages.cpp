// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_pages.hpp"

namespace folium_engine::edits {

static_assert(std::is_nothrow_move_constructible_v<PageEdit::Value> &&
              std::is_nothrow_move_assignable_v<PageEdit::Value>);

PageEdit::PageEdit(const PageEdit&) = default;
PageEdit::PageEdit(PageEdit&&) noexcept = default;
PageEdit& PageEdit::operator=(const PageEdit&) = default;
PageEdit& PageEdit::operator=(PageEdit&&) noexcept = default;
PageEdit::~PageEdit() = default;
bool operator==(const PageEdit&, const PageEdit&) = default;

}  // namespace folium_engine::edits
