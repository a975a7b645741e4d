/*
 * Holds at most one engine edit behind a pointer and gives it value behaviour: a copy clones the
 * edit, a move hands the pointer over, and a null pointer means no edit. Equality looks at the
 * edits themselves, not at the pointers.
 */
#include "folium/ui/shared/held_edit.hpp"

#include "folium/engine/edit.hpp"

namespace folium_ui {

HeldEdit::HeldEdit() noexcept = default;
HeldEdit::HeldEdit(std::nullopt_t) noexcept {}
HeldEdit::HeldEdit(const folium_engine::Edit& edit)
    : edit_(std::make_unique<folium_engine::Edit>(edit)) {}
HeldEdit::HeldEdit(folium_engine::Edit&& edit)
    : edit_(std::make_unique<folium_engine::Edit>(std::move(edit))) {}
HeldEdit::HeldEdit(const HeldEdit& other)
    : edit_(other.edit_ ? std::make_unique<folium_engine::Edit>(*other.edit_) : nullptr) {}
// The source is left empty, as a moved-from unique_ptr is null.
HeldEdit::HeldEdit(HeldEdit&& other) noexcept = default;
HeldEdit& HeldEdit::operator=(const HeldEdit& other) {
  // Spares a needless clone when a holder is assigned to itself.
  if (this != &other)
    edit_ = other.edit_ ? std::make_unique<folium_engine::Edit>(*other.edit_) : nullptr;
  return *this;
}
HeldEdit& HeldEdit::operator=(HeldEdit&& other) noexcept = default;
HeldEdit& HeldEdit::operator=(std::nullopt_t) noexcept {
  reset();
  return *this;
}
HeldEdit::~HeldEdit() = default;

void HeldEdit::reset() noexcept { edit_.reset(); }

// A newer edit replaces the held one in place when there is one, so no second
// allocation is made for each edit queued while another waits.
void HeldEdit::put(folium_engine::Edit&& edit) {
  if (edit_)
    *edit_ = std::move(edit);
  else
    edit_ = std::make_unique<folium_engine::Edit>(std::move(edit));
}

bool operator==(const HeldEdit& a, const HeldEdit& b) {
  // Two empty holders are equal; past this line both sides can be dereferenced.
  if (!a || !b) return !a && !b;
  return *a == *b;
}

bool operator==(const HeldEdit& a, const std::optional<folium_engine::Edit>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

}  // namespace folium_ui
