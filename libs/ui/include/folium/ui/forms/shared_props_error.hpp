#pragma once
// Why the Shared Field Properties dialog changed nothing: the dialog, the document or a
// field went away meanwhile, or the session refused the batch (the words its notice would
// have shown, already in the user's language, kept as they are).

#include <cstdint>

#include "folium/feature/common.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/ui/screen_error.hpp"

namespace folium_ui::bulk_fields {

enum class SharedPropsErrorKind : std::uint8_t {
  DialogClosed,
  DocumentChanged,
  DocumentClosed,
  FieldGone,  // `name`: the field's name
  NotChanged,
  Refused,  // `reason`: the session's refusal as its notice says it
};
inline constexpr folium_feature::Templates<SharedPropsErrorKind, 6> kSharedPropsTemplates{{
    {SharedPropsErrorKind::DialogClosed, "The field properties dialog is no longer open."},
    {SharedPropsErrorKind::DocumentChanged, "The document changed while you were editing field properties."},
    {SharedPropsErrorKind::DocumentClosed, "The document is no longer open."},
    {SharedPropsErrorKind::FieldGone, "The field {name} no longer exists."},
    {SharedPropsErrorKind::NotChanged, "The field properties could not be changed."},
    folium_feature::message_row(SharedPropsErrorKind::Refused),
}};
static_assert(folium_feature::in_kind_order(kSharedPropsTemplates));
using SharedPropsError = ScreenError<SharedPropsErrorKind, kSharedPropsTemplates>;

}  // namespace folium_ui::bulk_fields
