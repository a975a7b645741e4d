// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_forms.hpp"

namespace folium_engine::edits {

static_assert(std::is_nothrow_move_constructible_v<FormEdit::Value> &&
              std::is_nothrow_move_assignable_v<FormEdit::Value>);

FormEdit::FormEdit(const FormEdit&) = default;
FormEdit::FormEdit(FormEdit&&) noexcept = default;
FormEdit& FormEdit::operator=(const FormEdit&) = default;
FormEdit& FormEdit::operator=(FormEdit&&) noexcept = default;
FormEdit::~FormEdit() = default;
bool operator==(const FormEdit&, const FormEdit&) = default;

}  // namespace folium_engine::edits
