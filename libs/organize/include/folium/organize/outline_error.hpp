#pragma once
// The error of the bookmark operations, apart from the operations themselves so that
// the session's error type can hold it without the rest of the outline interface.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/organize/error.hpp"

namespace folium_organize::outline {

// A bookmark's place: child indexes from the outline root, 0-based. Empty names no item;
// as a parent it stands for the root.
using Path = std::vector<std::size_t>;

enum class OutlineErrorKind : std::uint8_t {
  NoSuchBookmark,  // `path`
  MoveIntoItself,
  EmptyTitle,
  NoHeadings,
  Organize,  // `organize`
  Cos,       // `cos`
};

inline constexpr folium_feature::Templates<OutlineErrorKind, 6> kOutlineTemplates{{
    {OutlineErrorKind::NoSuchBookmark, "there is no bookmark at {path}"},
    {OutlineErrorKind::MoveIntoItself, "a bookmark cannot be moved inside itself"},
    {OutlineErrorKind::EmptyTitle, "the title must not be empty"},
    {OutlineErrorKind::NoHeadings, "this document has no tagged headings to make bookmarks from"},
    folium_feature::carried_row(OutlineErrorKind::Organize),
    folium_feature::carried_row(OutlineErrorKind::Cos),
}};
static_assert(folium_feature::in_kind_order(kOutlineTemplates));

class OutlineError
    : public folium_feature::ErrorBase<OutlineError, OutlineErrorKind, kOutlineTemplates> {
 public:
  Path path;
  OrganizeError organize;
  folium_cos::CosError cos;

  static OutlineError no_such_bookmark(Path at) {
    OutlineError e;
    e.path = std::move(at);
    return e;
  }
  static OutlineError organize_error(OrganizeError error) {
    return with(Kind::Organize, &OutlineError::organize, std::move(error));
  }
  static OutlineError cos_error(folium_cos::CosError error) {
    return with(Kind::Cos, &OutlineError::cos, std::move(error));
  }

  // The named values of the kind's template, a wrapped error said through `translate`
  // too; the sentence is `message()`, e.g. "there is no bookmark at [0, 2]".
  folium_feature::Args args(folium_feature::Translate translate) const;

  friend bool operator==(const OutlineError&, const OutlineError&) = default;
};

}  // namespace folium_organize::outline
