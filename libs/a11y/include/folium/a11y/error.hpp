#pragma once
// The errors of the accessibility library, in the shared shape (folium/feature/kinds.hpp):
// the tag edits' `TagError`, the figure edits' `AltError`, and `A11yError`, which carries
// either of them whole or names an operation whose code is not written yet (the checker).
// A reference or number taken from the document is an argument, never part of the words.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "folium/cos/error.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/feature/one_of.hpp"

namespace folium_a11y {

enum class TagErrorKind : std::uint8_t {
  NotFound,
  BadType,
  TooLong,
  NotSiblings,
  BadParent,
  AlreadyThere,
  Cos,
  BadLanguage,
};

inline constexpr folium_feature::Templates<TagErrorKind, 8> kTagTemplates{{
    {TagErrorKind::NotFound, "object {object} is not a reachable indirect structure tag"},
    {TagErrorKind::BadType,
     "a tag type must be a nonempty PDF name using letters, digits, colon, period, underscore or "
     "hyphen"},
    {TagErrorKind::TooLong, "tag property text is too long (maximum 65536 bytes)"},
    {TagErrorKind::NotSiblings,
     "both tags must be distinct, reachable, direct children of the same structure parent"},
    {TagErrorKind::BadParent, "the parent must list each tag exactly once in its /K array"},
    {TagErrorKind::AlreadyThere, "the tag is already at the requested position"},
    folium_feature::carried_row(TagErrorKind::Cos),
    {TagErrorKind::BadLanguage,
     "a language must be a language tag such as en-US or pt-BR: letters and digits in "
     "hyphen-separated parts of at most 8, the first of 2 or 3 letters (or x or i)"},
}};
static_assert(folium_feature::in_kind_order(kTagTemplates));

// Why a tag could not be changed or moved. The checks come before any write, so a document
// that gave one is unchanged.
class TagError : public folium_feature::ErrorBase<TagError, TagErrorKind, kTagTemplates> {
 public:
  folium_cos::object::ObjRef ref;  // NotFound
  folium_cos::CosError cos;        // Cos

  static TagError not_found(folium_cos::object::ObjRef tag) {
    return with(Kind::NotFound, &TagError::ref, tag);
  }
  static TagError of_cos(folium_cos::CosError error) {
    return with(Kind::Cos, &TagError::cos, std::move(error));
  }
  folium_feature::Args args(folium_feature::Translate translate) const;
  friend bool operator==(const TagError&, const TagError&) = default;
};

enum class AltErrorKind : std::uint8_t {
  NoTags,
  NotFigure,
  Cos,
};

inline constexpr folium_feature::Templates<AltErrorKind, 3> kAltTemplates{{
    {AltErrorKind::NoTags, "the document has no tags"},
    {AltErrorKind::NotFigure, "object {number} is not a figure"},
    folium_feature::carried_row(AltErrorKind::Cos),
}};
static_assert(folium_feature::in_kind_order(kAltTemplates));

// Why a figure's alternate text could not be set or the figure made decorative.
class AltError : public folium_feature::ErrorBase<AltError, AltErrorKind, kAltTemplates> {
 public:
  std::uint32_t number = 0;   // NotFigure
  folium_cos::CosError cos;   // Cos

  static AltError not_figure(std::uint32_t object) {
    return with(Kind::NotFigure, &AltError::number, object);
  }
  static AltError of_cos(folium_cos::CosError error) {
    return with(Kind::Cos, &AltError::cos, std::move(error));
  }
  folium_feature::Args args(folium_feature::Translate translate) const;
  friend bool operator==(const AltError&, const AltError&) = default;
};

enum class A11yErrorKind : std::uint8_t {
  NotBuilt,
  Tag,
  Alt,
};

// A wrapped error's template is the wrapped error said alone.
inline constexpr folium_feature::Templates<A11yErrorKind, 3> kA11yTemplates{{
    folium_feature::not_built_row(A11yErrorKind::NotBuilt),
    folium_feature::carried_row(A11yErrorKind::Tag),
    folium_feature::carried_row(A11yErrorKind::Alt),
}};
static_assert(folium_feature::in_kind_order(kA11yTemplates));

// An operation not written yet, named by the library's English phrase; declared ahead of
// the error that holds it.
namespace a11y_errors {
struct NotBuilt {
  std::string operation;
  friend bool operator==(const NotBuilt&, const NotBuilt&) = default;
};
}  // namespace a11y_errors

// The one error the session keeps for the library: a tag or figure error whole, or an
// operation not written yet.
class A11yError : public folium_feature::OneOf<A11yError, A11yErrorKind, kA11yTemplates,
                                               a11y_errors::NotBuilt, TagError, AltError> {
 public:
  using NotBuilt = a11y_errors::NotBuilt;
  using OneOf::OneOf;
  A11yError() : OneOf(NotBuilt{}) {}

  static A11yError not_built(std::string operation) { return NotBuilt{std::move(operation)}; }

  folium_feature::Args args(folium_feature::Translate translate) const;
};

}  // namespace folium_a11y
