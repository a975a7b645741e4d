#pragma once
// Why bytes could not become a tab: the reader's refusal, the creating library's or the
// session's failure to make a PDF of them, or the opener's own few. A lower layer's error is
// kept whole and said through its own template; the opener's kinds have theirs below.

#include <cstdint>

#include "folium/create/create.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/feature/wrapping.hpp"
#include "folium/render/inspect/open_error.hpp"

namespace folium_ui {

enum class OpenFailureKind : std::uint8_t {
  Read,
  Made,
  Picture,
  NotShown,
  NewNotShown,
  PictureTooLarge,
};

// A wrapped error's template is the wrapped error said alone: its words are its own.
inline constexpr folium_feature::Templates<OpenFailureKind, 6> kOpenFailureTemplates{{
    folium_feature::carried_row(OpenFailureKind::Read),
    folium_feature::carried_row(OpenFailureKind::Made),
    folium_feature::carried_row(OpenFailureKind::Picture),
    {OpenFailureKind::NotShown, "the document could not be opened"},
    {OpenFailureKind::NewNotShown, "the new document could not be opened"},
    {OpenFailureKind::PictureTooLarge, "number too large to fit in target type"},
}};
static_assert(folium_feature::in_kind_order(kOpenFailureTemplates));

// One of the opener's own kinds, from NotShown on.
struct OpenFailureOwn {
  OpenFailureKind kind = OpenFailureKind::NotShown;
  friend bool operator==(const OpenFailureOwn&, const OpenFailureOwn&) = default;
};

// The reader's refusal is Read, the editing layer's Made, the creating library's Picture.
class OpenFailure
    : public folium_feature::Wrapping<OpenFailure, OpenFailureKind, kOpenFailureTemplates,
                                      OpenFailureOwn, folium_render::OpenError,
                                      folium_engine::EditError, folium_create::CreateError> {
 public:
  using Own = OpenFailureOwn;
  using Wrapping::Wrapping;

  static OpenFailure of(Kind kind) { return OpenFailure(Own{kind}); }

  folium_feature::Args args(folium_feature::Translate translate) const {
    return wrapped_args(translate);
  }

  friend bool operator==(const OpenFailure&, const OpenFailure&) = default;
};

}  // namespace folium_ui
