// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_forms.hpp"

#include "edit_family_members.hpp"

namespace folium_engine::edits {

template struct Family<FormEdit::Value>;

}  // namespace folium_engine::edits
