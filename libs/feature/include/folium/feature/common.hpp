#pragma once
// The kinds many libraries' errors share, written once: a lower layer's error carried whole
// and said by its own words, an operation whose code is not written yet, and a refusal said
// by its free-text reason alone. A library's table takes the row of a shared kind from here
// instead of writing its words again, and its `args` fill it through the matching value:
//
//   inline constexpr folium_feature::Templates<SignErrorKind, 3> kSignTemplates{{
//       {SignErrorKind::Malformed, "malformed data: {detail}"},
//       folium_feature::carried_row(SignErrorKind::Cos),
//       folium_feature::not_built_row(SignErrorKind::NotBuilt),
//   }};
//   ...
//   case Kind::Cos: return {folium_feature::carried_arg(cos, translate)};
//
// so that the words, the placeholder and the catalogue key of a shared kind are the same in
// every library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "folium/feature/kinds.hpp"

namespace folium_feature {

enum class CommonKind : std::uint8_t {
  Carried,   // `error`: a lower layer's error, said through its own table
  NotBuilt,  // `what`: the library's English phrase for the operation
  Message,   // `reason`: a refusal said by its reason alone
};

inline constexpr Templates<CommonKind, 3> kCommonTemplates{{
    {CommonKind::Carried, "{error}"},
    {CommonKind::NotBuilt, "{what} is not built yet"},
    {CommonKind::Message, "{reason}"},
}};
static_assert(in_kind_order(kCommonTemplates));

// The row of `kind` in a library's table, holding the shared template of `common`.
template <class Kind>
constexpr Template<Kind> common_row(Kind kind, CommonKind common) {
  return {kind, template_of(kCommonTemplates, common)};
}
template <class Kind>
constexpr Template<Kind> carried_row(Kind kind) {
  return common_row(kind, CommonKind::Carried);
}
template <class Kind>
constexpr Template<Kind> not_built_row(Kind kind) {
  return common_row(kind, CommonKind::NotBuilt);
}
template <class Kind>
constexpr Template<Kind> message_row(Kind kind) {
  return common_row(kind, CommonKind::Message);
}

// The values that fill the shared templates, named as the templates above name them.
template <Shaped E>
Arg carried_arg(const E& error, Translate translate) {
  return {"error", say(error, translate)};
}
// A carried error that may be absent: nothing fills the placeholder then.
template <Shaped E>
Arg carried_arg(const std::optional<E>& error, Translate translate) {
  return {"error", said(error, translate)};
}
// The operation is the library's own phrase, a catalogue text: translated, not data.
inline Arg not_built_arg(std::string_view operation, Translate translate) {
  return {"what", std::string(translate(operation))};
}
// The reason as the library says it: bounded as data when it is someone else's words,
// translated when it is one of the library's own sentences.
inline Arg message_arg(std::string reason) { return {"reason", std::move(reason)}; }

}  // namespace folium_feature
