// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_comments.hpp"

#include "edit_family_members.hpp"

namespace folium_engine::edits {

template struct Family<CommentEdit::Value>;

Scope AddAnnotation::scope(const AddAnnotation& e) {
  return e.annotation.shape.get<folium_annot::Shape::FileAttachment>() ? Scope::Full : traits.scope;
}

}  // namespace folium_engine::edits
