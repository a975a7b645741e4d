#pragma once
// The error of a screen whose refusals carry only text taken from outside (a file name, a
// library's diagnostic) or a number: a kind of `Table` (the shared shape,
// folium/feature/kinds.hpp) and its named values, its kind, message and bare error of a kind
// taken from the shared error base. A family writes its kinds and table, then
//
//   using FitError = ScreenError<FitErrorKind, kFitTemplates>;
//
// A value given as `data` is bounded and shown as it is, never looked up or filled again.
// The values' names are the template's own placeholders, written as literals.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "folium/feature/error_base.hpp"

namespace folium_ui {

template <class KindT, const auto& Table>
class ScreenError : public folium_feature::ErrorBase<ScreenError<KindT, Table>, KindT, Table> {
  using Base = folium_feature::ErrorBase<ScreenError, KindT, Table>;

 public:
  using Kind = KindT;

  ScreenError() = default;
  // `name` fills the template's "{name}" with `text` taken from outside, bounded.
  static ScreenError with(Kind kind, std::string_view name, std::string_view text) {
    return ScreenError(kind, {{name, folium_feature::data(text)}});
  }
  static ScreenError with(Kind kind, folium_feature::Args values) {
    for (auto& value : values) value.value = folium_feature::data(value.value);
    return ScreenError(kind, std::move(values));
  }

  folium_feature::Args args(folium_feature::Translate) const { return values_; }

  friend bool operator==(const ScreenError& a, const ScreenError& b) {
    if (a.kind() != b.kind() || a.values_.size() != b.values_.size()) return false;
    for (std::size_t i = 0; i < a.values_.size(); ++i)
      if (a.values_[i].name != b.values_[i].name || a.values_[i].value != b.values_[i].value)
        return false;
    return true;
  }

 private:
  ScreenError(Kind kind, folium_feature::Args values) : Base(kind), values_(std::move(values)) {}
  folium_feature::Args values_;
};

}  // namespace folium_ui
