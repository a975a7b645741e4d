// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_comments.hpp"

namespace folium_engine::edits {

static_assert(std::is_nothrow_move_constructible_v<CommentEdit::Value> &&
              std::is_nothrow_move_assignable_v<CommentEdit::Value>);

CommentEdit::CommentEdit(const CommentEdit&) = default;
CommentEdit::CommentEdit(CommentEdit&&) noexcept = default;
CommentEdit& CommentEdit::operator=(const CommentEdit&) = default;
CommentEdit& CommentEdit::operator=(CommentEdit&&) noexcept = default;
CommentEdit::~CommentEdit() = default;
bool operator==(const CommentEdit&, const CommentEdit&) = default;

Scope AddAnnotation::scope(const AddAnnotation& e) {
  return e.annotation.shape.get<folium_annot::Shape::FileAttachment>() ? Scope::Full : traits.scope;
}

}  // namespace folium_engine::edits
