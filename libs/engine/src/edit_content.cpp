// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_content.hpp"

namespace folium_engine::edits {

static_assert(std::is_nothrow_move_constructible_v<ContentEdit::Value> &&
              std::is_nothrow_move_assignable_v<ContentEdit::Value>);

ContentEdit::ContentEdit(const ContentEdit&) = default;
ContentEdit::ContentEdit(ContentEdit&&) noexcept = default;
ContentEdit& ContentEdit::operator=(const ContentEdit&) = default;
ContentEdit& ContentEdit::operator=(ContentEdit&&) noexcept = default;
ContentEdit::~ContentEdit() = default;
bool operator==(const ContentEdit&, const ContentEdit&) = default;

Rescan MoveObjects::rescan(const MoveObjects& e) {
  for (const auto& target : e.objects)
    if (target.kind == 0) return Rescan::Added;
  return traits.rescan;
}

}  // namespace folium_engine::edits
