#pragma once
// A form field whose value holds a character its font cannot draw, as the notice of a laid
// out form tells it: the field's full name and the first such character, both taken from
// the document and shown as data, escaped so that a hostile value cannot break the
// sentence apart.

#include <cstdint>
#include <string>
#include <utility>

#include "folium/feature/error_base.hpp"

namespace folium_engine {

enum class UndrawnFieldKind : std::uint8_t {
  Undrawable,
};

inline constexpr folium_feature::Templates<UndrawnFieldKind, 1> kUndrawnFieldTemplates{{
    {UndrawnFieldKind::Undrawable,
     "form field \"{field}\" holds \"{character}\" (U+{code}), which its font can't draw: it "
     "shows ? in its place"},
}};
static_assert(folium_feature::in_kind_order(kUndrawnFieldTemplates));

class UndrawnField
    : public folium_feature::ErrorBase<UndrawnField, UndrawnFieldKind, kUndrawnFieldTemplates> {
 public:
  UndrawnField(std::string field, char32_t character)
      : ErrorBase(Kind::Undrawable), field_(std::move(field)), character_(character) {}

  const std::string& field() const { return field_; }
  char32_t character() const { return character_; }

  // The name escaped inside its quotes, the character with escapes (a quote, a control
  // character or a lone surrogate shows as its escape sequence), and its code point in at
  // least four upper-case hexadecimal digits.
  folium_feature::Args args(folium_feature::Translate) const;

  friend bool operator==(const UndrawnField&, const UndrawnField&) = default;

 private:
  std::string field_;
  char32_t character_;
};

}  // namespace folium_engine
