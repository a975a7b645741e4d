// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_content.hpp"

#include "edit_family_members.hpp"

namespace folium_engine::edits {

template struct Family<ContentEdit::Value>;

Rescan MoveObjects::rescan(const MoveObjects& e) {
  for (const auto& target : e.objects)
    if (target.kind == 0) return Rescan::Added;
  return traits.rescan;
}

}  // namespace folium_engine::edits
