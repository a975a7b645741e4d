#pragma once
// The error of the bookmark operations, apart from the operations themselves so that
// the session's error type can hold it without the rest of the outline interface.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/error.hpp"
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
    {OutlineErrorKind::Organize, "{error}"},
    {OutlineErrorKind::Cos, "{error}"},
}};
static_assert(folium_feature::in_kind_order(kOutlineTemplates));

struct OutlineError {
  using Kind = OutlineErrorKind;

  Kind kind = Kind::NoSuchBookmark;
  Path path;
  OrganizeError organize;
  folium_cos::CosError cos;

  static OutlineError no_such_bookmark(Path at) {
    OutlineError e;
    e.path = std::move(at);
    return e;
  }
  static OutlineError of(Kind k) {
    OutlineError e;
    e.kind = k;
    return e;
  }
  static OutlineError organize_error(OrganizeError error) {
    OutlineError e;
    e.kind = Kind::Organize;
    e.organize = std::move(error);
    return e;
  }
  static OutlineError cos_error(folium_cos::CosError error) {
    OutlineError e;
    e.kind = Kind::Cos;
    e.cos = std::move(error);
    return e;
  }

  // The sentence shown to users, e.g. "there is no bookmark at [0, 2]".
  std::string message() const;

  friend bool operator==(const OutlineError&, const OutlineError&) = default;
};

// The named values of `error`'s template, a wrapped error said through `translate` too.
folium_feature::Args args(const OutlineError& error, folium_feature::Translate translate);

}  // namespace folium_organize::outline

template <>
struct folium_feature::Shape<folium_organize::outline::OutlineError>
    : folium_feature::FieldShape<folium_organize::outline::OutlineError, folium_organize::outline::kOutlineTemplates> {};
