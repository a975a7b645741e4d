// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_security.hpp"

#include "edit_family_members.hpp"

namespace folium_engine::edits {

template struct Family<SecurityEdit::Value>;

}  // namespace folium_engine::edits
